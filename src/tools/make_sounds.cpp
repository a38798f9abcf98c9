// Writes every sound of the game as a WAV file, to listen to them outside the game.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/synth/sound_synth.h"

int main(int argc, char** argv) {
  CLI::App cli{"coilrush-make-sounds: writes the game's synthesised effects and music as WAV files"};
  std::string outDir = "sounds";
  cli.add_option("--out", outDir, "folder to write into (made if missing); files are <id>.wav, e.g. sfx/3.wav");
  CLI11_PARSE(cli, argc, argv);

  namespace fs = std::filesystem;
  for (const std::string& id : coil::synth::ClipIds()) {
    // An id may hold a slash: "sfx/3" under "sounds" becomes sounds/sfx/3.wav, so the parent
    // folder is ensured for each clip. A folder that already exists is not an error.
    fs::path path = fs::path(outDir) / (id + ".wav");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      std::cerr << "cannot make folder " << path.parent_path() << ": " << ec.message() << "\n";
      return 1;
    }
    auto bytes = coil::synth::ToWav(coil::synth::MakeClip(id));
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so this one test covers both
    // cases.
    if (!file) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    // Printed only past the checks above, so standard output lists the files written.
    std::cout << path.string() << "\n";
  }
  return 0;
}
