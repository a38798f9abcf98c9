// Draws the ladders, snakes and cobras of every layout from the game's own tables, so the
// pictures always sit on the squares the pieces jump between. Run after changing a layout:
//   coilrush-make-layout-art --out assets
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "match/player_movement.h"
#include "scenes/art_ids.h"
#include "scenes/board_geometry.h"
#include "tools/layout_art.h"

// Exits with 0 when every picture was written or, with --check, already matches, and with 1
// otherwise. Checking goes through all the pictures and reports each mismatch; writing stops at
// the first failure and leaves the earlier files in place.
int main(int argc, char** argv) {
  CLI::App cli{"coilrush-make-layout-art: writes the ladder, snake and cobra pictures of each layout"};
  std::string outDir = "assets";
  bool check = false;
  cli.add_option("--out", outDir, "the asset folder to write into (default ./assets)");
  cli.add_flag("--check", check, "write nothing; fail when a picture in the folder differs from the layouts");
  CLI11_PARSE(cli, argc, argv);

  namespace fs = std::filesystem;
  coil::art::BoardFrame board{coil::BoardWaypoints(), {0, coil::BOARD_CENTER_Y}, coil::BOARD_SIZE};
  int stale = 0;
  for (int layout = 0; layout < 3; ++layout) {
    std::vector<int> cobras(std::begin(coil::COBRA_SQUARES[layout]), std::end(coil::COBRA_SQUARES[layout]));
    // Both modes start from the same text rendered in memory, so --check compares exactly what a
    // normal run would write.
    const std::pair<const char*, std::string> pictures[] = {
        {coil::art::LADDERS_LAYOUT[layout], coil::art::LaddersSvg(board, coil::LaddersOfLayout(layout))},
        {coil::art::SNAKES_LAYOUT[layout], coil::art::SnakesSvg(board, coil::SnakesOfLayout(layout))},
        {coil::art::COBRAS_LAYOUT[layout], coil::art::CobrasSvg(board, cobras)},
    };
    for (const auto& [id, svg] : pictures) {
      fs::path path = fs::path(outDir) / (std::string(id) + ".svg");
      if (check) {
        std::ifstream in(path, std::ios::binary);
        // A missing file reads as an empty string, which differs from any picture, so it counts as
        // stale too.
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old != svg) {
          std::cerr << path.string() << " does not match the layouts: run coilrush-make-layout-art --out " << outDir
                    << "\n";
          ++stale;
        }
        continue;
      }
      // With an error code the call does not throw; a folder that could not be made shows up below
      // as a stream that failed to open.
      std::error_code ec;
      fs::create_directories(path.parent_path(), ec);
      // Binary mode keeps line ends unchanged, as the byte comparison in --check needs.
      std::ofstream file(path, std::ios::binary);
      file << svg;
      if (!file) {
        std::cerr << "cannot write " << path.string() << "\n";
        return 1;
      }
    }
  }
  return stale ? 1 : 0;
}
