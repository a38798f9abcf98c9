// `coilrush-headless shot SCRIPT --out FILE.png`: the last frame of a scenario, drawn by the
// window's own painter through SDL's software renderer, with no display.
#ifdef COILRUSH_WITH_SDL

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/headless_shot.h"
#include "app/match_flags.h"
#include "app/scenario/scenario_runner.h"
#include "backends/sdl/asset_library.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"

namespace coil {

namespace {
// The default size has the proportions 9:16, as an upright phone.
struct ShotArgs {
  std::string script;
  std::string out;
  std::string assets;
  int width = 540;
  int height = 960;
  scenario::RunnerOptions options;
};

// Runs the script to its end, then draws the world it left. Returns 2 when the script cannot be
// opened or parsed, 1 when running or drawing fails, and 0 once the picture is saved.
int TakeShot(const ShotArgs& args) {
  std::ifstream file(args.script);
  if (!file) {
    std::cerr << args.script << ": error: cannot open the scenario file\n";
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  scenario::Script script;
  try {
    script = scenario::ParseScript(text.str());
  } catch (const scenario::ScriptError& error) {
    std::cerr << args.script << ":" << error.line() << ": error: " << error.message() << "\n";
    return 2;
  }
  // Lives outside the try block because the phone it holds is still needed for the drawing below.
  scenario::ScenarioRunner runner(args.options, std::cout, std::cerr);
  try {
    runner.Run(script);
  } catch (const scenario::ScriptError& error) {
    std::cerr << args.script << ":" << error.line() << ": error: " << error.message() << "\n";
    return 1;
  }
  // A script can run without an error and still start no phone; this must be known before
  // CurrentApp is dereferenced.
  if (!runner.CurrentApp()) {
    std::cerr << args.script << ": error: the script never started a phone, so there is nothing to draw\n";
    return 1;
  }
  try {
    // SDL starts only after the script has succeeded, so script errors are reported without it. It
    // is declared before the canvas and therefore shuts down after it.
    SdlLibrary sdl({false, false});
    SurfaceCanvas canvas(args.width, args.height, AssetLibrary::DefaultRoot(args.assets));
    canvas.Draw(runner.CurrentApp()->world());
    canvas.SavePng(args.out);
  } catch (const std::exception& error) {
    std::cerr << "shot: error: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
}  // namespace

// Built only with COILRUSH_WITH_SDL; without it the weak version stays in force and the program
// has no `shot` command.
void RegisterShotCommand(CLI::App& program, int& exitCode) {
  auto args = std::make_shared<ShotArgs>();
  CLI::App* shot = program.add_subcommand("shot", "Replay a scenario script and save its last frame as a PNG picture");
  shot->add_option("SCRIPT", args->script, "the scenario file (.scn)")->required()->check(CLI::ExistingFile);
  shot->add_option("--out", args->out, "the PNG file to write")->required();
  // The limits are a tenth and eight times the default: 54 to 4320 wide, 96 to 7680 high. The two
  // sides are checked separately, so other proportions are accepted.
  shot->add_option("--width", args->width, "picture width in pixels (default 540)")->check(CLI::Range(54, 4320));
  shot->add_option("--height", args->height, "picture height in pixels (default 960)")->check(CLI::Range(96, 7680));
  shot->add_option("--assets", args->assets, "the art folder (default $COILRUSH_ASSETS, else the source tree's assets/)");
  AddFrameTimeOption(*shot, args->options.frameTime);
  shot->add_flag("--echo-log", args->options.echoLog, "the phone's debug log to stderr as it is written");
  shot->callback([args, &exitCode] { exitCode = TakeShot(*args); });
}

}  // namespace coil

#endif  // COILRUSH_WITH_SDL
