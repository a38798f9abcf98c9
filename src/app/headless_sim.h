#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/match_flags.h"
#include "backends/headless/headless_runner.h"

namespace CLI {
class App;
}

namespace coil {

struct SimOptions {
  MatchFlags match;  // the human always plays on auto-roll
  int matches = 1;
  int jobs = 1;  // threads playing matches; output as with one
  int coins = -1;  // the phone's coins before the match; below 0: just the bet
  double frameTime = HeadlessRunner::DEFAULT_FRAME_TIME;  // seconds
  int maxTurns = 5000;          // a match still running after this many turns is stuck
  double maxSeconds = 36'000;   // simulated seconds, the same bound in time
  bool perMatchLines = true;    // one JSON line per match, not only the summary
  bool progress = true;         // progress lines on stderr for long runs
  bool skipIdleFrames = true;   // jump over frames in which nothing happens (the same lines)
  std::string recordDir;        // when set, each match's log is written there as match-SEED.jsonl
};

// Plays `matches` complete matches, each on a fresh phone seeded seed + i, started from the
// menu with LaunchMatch. One JSON line per match and a summary line go to `out`; progress to
// `err`. Returns 0 when every match ended, 1 when one did not (reported as an error line).
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err);

// The `sim` subcommand; runs RunSim and stores its exit status in `exitCode`.
void RegisterSimCommand(CLI::App& program, int& exitCode);

}  // namespace coil
