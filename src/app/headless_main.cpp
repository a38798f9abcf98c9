// coilrush-headless: the game with no window, for tests, bug reports, balancing and benchmarks.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/headless_analytics.h"
#include "app/headless_replay.h"
#include "app/headless_run.h"
#include "app/headless_shot.h"
#include "app/headless_sim.h"
#include "app/headless_verify.h"

namespace {

using Register = void (*)(CLI::App&, int&);
// Every subcommand, in the order --help lists them.
constexpr Register COMMANDS[] = {coil::RegisterSimCommand,     coil::RegisterRunCommand, coil::RegisterReplayCommand,
                                  coil::RegisterShotCommand,    coil::RegisterAnalyticsCommand, coil::RegisterVerifyCommand};

}  // namespace

int main(int argc, char** argv) {
  CLI::App program("Coil Rush with no window: whole matches at full speed, scenario scripts, match replays, screenshots, "
                   "analytics summaries, checks of online draws",
                   "coilrush-headless");
  // A call that names no subcommand fails in parse and leaves through the ParseError branch.
  program.require_subcommand(1);
  int exitCode = 0;
  // Each command keeps a reference to exitCode for its callback, so exitCode must outlive the
  // parse.
  for (Register add : COMMANDS) add(program, exitCode);
  try {
    // The chosen subcommand does its whole work inside this call.
    program.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help arrives here too, as a ParseError for which exit prints the text and returns 0. This
    // handler must stand before the one for std::exception, its base class.
    return program.exit(error);
  } catch (const std::exception& error) {
    std::cerr << "coilrush-headless: error: " << error.what() << "\n";
    return 1;
  }
  return exitCode;
}
