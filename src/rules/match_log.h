#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rules/match_event.h"
#include "rules/match_state.h"

namespace coil {

// One event of a log and what the match showed after it, for a replay to check.
struct LoggedEvent {
  MatchEvent event;
  std::optional<int> square;  // a move: the square the piece came to rest on
  std::optional<int> turn;    // a move: the player on turn once the move had ended
};

// A match as JSON lines: the setup record with the seed, every event in order, and the end
// record with the state the match ended in.
struct MatchLog {
  int version = 2;
  std::uint64_t seed = 0;
  MatchSetup setup;
  // Online: the room's commitment to its seed (SHA-256, hex), in the setup record, and the seed
  // once the room revealed it, in the end record; empty when unknown.
  std::string commitment;
  std::string reveal;
  // Offline: the power-up kinds the player's panel offered (1..5), for a watch to offer the same.
  std::vector<int> loadout;
  std::vector<LoggedEvent> events;
  // The state the match ended in, as StateJson wrote it; absent while the match runs, and in
  // a truncated log.
  std::optional<nlohmann::ordered_json> end;
};

// A log that cannot be read or does not replay; the message names the line and the event.
class MatchLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::ordered_json SetupJson(const MatchSetup& setup, std::uint64_t seed, const std::string& commitment = "");
nlohmann::ordered_json EventJson(const LoggedEvent& logged, std::size_t number);
nlohmann::ordered_json StateJson(const MatchState& state);

void WriteLog(const MatchLog& log, std::ostream& out);
// Throws MatchLogError naming the line that is not a record of a match log.
MatchLog ReadLog(std::istream& in);

// Rebuilds the match from its log alone. Throws MatchLogError naming the event that does not
// apply, does not end as the log says or holds a value no draw before it gave (DrawTrail), and
// for a log with no end record.
MatchState Replay(const MatchLog& log);

}  // namespace coil
