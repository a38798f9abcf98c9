/*
 * Adds the `replay` subcommand: its callback reads one log, rebuilds the match, checks an online
 * log's draws and prints the final state, or reports a MatchLogError and sets status 1.
 */
#include "app/headless_replay.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "app/draw_log.h"
#include "app/match_log_file.h"

namespace coil {

void RegisterReplayCommand(CLI::App& program, int& exitCode) {
  // Shared with the callback, which runs after this function has returned.
  auto path = std::make_shared<std::string>();
  CLI::App* replay = program.add_subcommand(
      "replay", "Rebuild a match from its log (coilrush --record, run/sim --record) and print its final state as "
                "JSON. Every face and rattlesnake sweep must be what the draw before it gave (online: the room's "
                "draws, themselves checked against the seed the room revealed, as verify does). A log that does "
                "not replay (tampered, truncated) is an error naming the event");
  replay->add_option("FILE", *path, "the match log, JSON lines")->required();
  replay->callback([path, &exitCode] {
    try {
      MatchLog log = ReadMatchLogFile(*path);
      MatchState state = Replay(log);
      // Other logs have no separate draw check and rest on Replay alone.
      if (log.setup.online && log.version >= 2) {
        const DrawCheck draws = VerifyMatchLogDraws(log);
        // A failed check is an error only if the log holds a revealed seed; otherwise it becomes a
        // note on stderr and the status stays 0.
        if (!draws.ok && !log.reveal.empty()) throw MatchLogError(*path + ": " + draws.error);
        if (!draws.ok) {
          // Not a fault of the log: the room had not revealed its seed when it was written.
          std::cerr << "coilrush-headless replay: " << *path << ": " << draws.error
                    << "; the faces and sweeps were checked against the room's draws only\n";
        }
      }
      // Printed last, so a rejected log leaves stdout empty.
      std::cout << StateJson(state).dump() << "\n";
      exitCode = 0;
    } catch (const MatchLogError& error) {
      std::cerr << "coilrush-headless replay: " << error.what() << "\n";
      exitCode = 1;
    }
  });
}

}  // namespace coil
