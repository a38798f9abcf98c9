#include "app/headless_replay.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/match_log_file.h"

namespace coil {

void RegisterReplayCommand(CLI::App& program, int& exitCode) {
  auto path = std::make_shared<std::string>();
  CLI::App* replay = program.add_subcommand(
      "replay", "Rebuild a match from its log (coilrush --record, run/sim --record) and print its final state as "
                "JSON; a log that does not replay (tampered, truncated) is an error naming the event");
  replay->add_option("FILE", *path, "the match log, JSON lines")->required();
  replay->callback([path, &exitCode] {
    try {
      MatchLog log = ReadMatchLogFile(*path);
      MatchState state = Replay(log);
      std::cout << StateJson(state).dump() << "\n";
      exitCode = 0;
    } catch (const MatchLogError& error) {
      std::cerr << "coilrush-headless replay: " << error.what() << "\n";
      exitCode = 1;
    }
  });
}

}  // namespace coil
