/*
 * Writes a room's draws as JSON lines and replays logged draws against the seed revealed for them.
 * Both verifiers, one reading text lines and one reading a match log's events, turn their input
 * into the same LoggedRoom, and CheckRoom gives the verdict. A room can be judged only when it is
 * complete, because the seed that explains its draws may come after them. Checking stops at the
 * first failure, whose text goes into the result's error while ok stays false.
 */
#include "app/draw_log.h"

#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <vector>

#include "draws/room_seed.h"
#include "rules/match_log.h"

namespace coil {

using Json = nlohmann::json;

void WriteDrawLog(const platform::RoomDraws& draws, std::ostream& out) {
  out << Json{{"commitment", draws.commitment}}.dump() << "\n";
  for (const platform::DrawRecord& d : draws.draws) {
    // Starts as an explicit array so that a draw with no ranges is written as [] and not as null.
    Json ranges = Json::array();
    for (const platform::DrawRange& r : d.ranges) ranges.push_back({r.min, r.max});
    out << Json{{"draw", d.index}, {"sender", d.sender}, {"method", d.method}, {"ranges", ranges}, {"values", d.values}}
               .dump()
        << "\n";
  }
  // Until the seed is revealed the log ends without this line, and CheckRoom then reports the room
  // as impossible to check.
  if (!draws.revealedSeed.empty()) out << Json{{"reveal", draws.revealedSeed}}.dump() << "\n";
}

namespace {

struct LoggedDraw {
  std::string where;  // "line 14", "event 12"
  std::uint64_t index = 0;
  std::string method;
  std::vector<draws::Range> ranges;
  std::vector<int32_t> values;
};

struct LoggedRoom {
  // Goes only into error texts, so each verifier can name places in its own terms.
  std::string where;  // of its commitment
  std::string commitment;
  std::vector<LoggedDraw> draws;
  // Empty means not revealed.
  std::string seed;
};

std::string Where(int line) { return "line " + std::to_string(line); }

// Empty when every draw of the room follows from its revealed seed.
std::string CheckRoom(const LoggedRoom& room) {
  if (room.seed.empty()) return room.where + ": the room's seed was never revealed, so its draws cannot be checked";
  const auto seed = draws::SeedFromHex(room.seed);
  if (!seed) return "the revealed seed of the room at " + room.where + " is not 64 hex digits";
  if (draws::Commitment(*seed) != room.commitment) {
    return "the revealed seed of the room at " + room.where + " does not match the commitment given at entry";
  }
  // Numbering starts from the first logged draw, whatever its index, and must then rise by one: 5,
  // 6, 8 fails at 8 with 7 expected.
  std::uint64_t expected = room.draws.empty() ? 0 : room.draws.front().index;
  for (const LoggedDraw& d : room.draws) {
    const std::string name = "draw " + std::to_string(d.index) + " (" + d.method + ", " + d.where + ")";
    if (d.index != expected) return name + ": expected draw " + std::to_string(expected) + " here, a draw is missing";
    ++expected;
    // The values depend only on the seed, the draw's index and its ranges; sender and method play
    // no part in the check.
    const std::vector<int32_t> values = draws::Values(*seed, d.index, d.ranges);
    if (values != d.values) {
      return name + ": values " + Json(d.values).dump() + " do not follow from the revealed seed, which gives " +
             Json(values).dump();
    }
  }
  return {};
}

// Returns nothing and fills error when the line is malformed. A missing method is accepted, since
// it is used only in messages.
std::optional<LoggedDraw> ReadDraw(const Json& j, int line, std::string& error) {
  LoggedDraw d;
  d.where = Where(line);
  try {
    d.index = j.at("draw").get<std::uint64_t>();
    d.method = j.value("method", "");
    for (const Json& r : j.at("ranges")) d.ranges.push_back({r.at(0).get<int32_t>(), r.at(1).get<int32_t>()});
    d.values = j.at("values").get<std::vector<int32_t>>();
  } catch (const Json::exception&) {
    error = Where(line) + ": a draw needs \"draw\", \"ranges\" ([[min, max], ...]) and \"values\"";
    return std::nullopt;
  }
  for (const draws::Range& r : d.ranges) {
    // Equal bounds are refused too: [3,3] fails, [3,4] passes.
    if (r.min >= r.max) {
      error = Where(line) + ": a range's min must be below its max";
      return std::nullopt;
    }
  }
  if (d.ranges.empty() || d.ranges.size() != d.values.size()) {
    error = Where(line) + ": a draw needs one value per range";
    return std::nullopt;
  }
  return d;
}

}  // namespace

DrawCheck VerifyDrawLog(std::istream& in) {
  DrawCheck check;
  std::optional<LoggedRoom> room;
  // Closes the open room, if there is one, and adds it to the totals only once it has passed. Runs
  // at each new commitment and again at the end of input, since no later line closes the last
  // room. False means check.error is set.
  auto finish = [&]() {
    if (!room) return true;
    check.error = CheckRoom(*room);
    if (!check.error.empty()) return false;
    ++check.rooms;
    check.draws += static_cast<int>(room->draws.size());
    room.reset();
    return true;
  };
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions off, text that isn't JSON yields a discarded value, which is not an object
    // and so is skipped below.
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) continue;  // not ours
    if (j.contains("commitment")) {
      if (!finish()) return check;
      room = LoggedRoom{Where(line), j["commitment"].is_string() ? j["commitment"].get<std::string>() : "", {}, {}};
    } else if (j.contains("draw")) {
      if (!room) {
        check.error = Where(line) + ": a draw before any room's commitment";
        return check;
      }
      auto d = ReadDraw(j, line, check.error);
      if (!d) return check;
      room->draws.push_back(std::move(*d));
    } else if (j.contains("reveal") && room) {
      // Only stored here; the check waits for finish, so the reveal may stand before or after the
      // draws.
      room->seed = j["reveal"].is_string() ? j["reveal"].get<std::string>() : "";
    }
  }
  if (!finish()) return check;
  // Without this, a log with no rooms would pass with nothing checked.
  if (check.rooms == 0) {
    check.error = "no room's commitment in the log: nothing to check";
    return check;
  }
  check.ok = true;
  return check;
}

DrawCheck VerifyMatchLogDraws(const MatchLog& log) {
  DrawCheck check;
  if (log.commitment.empty()) {
    check.error = "the log holds no room's commitment: it is offline, or was recorded before logs kept the room's draws";
    return check;
  }
  LoggedRoom room{"the setup record", log.commitment, {}, log.reveal};
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const auto* d = std::get_if<RoomDrawEvent>(&log.events[i].event);
    if (!d) continue;
    LoggedDraw draw{"event " + std::to_string(i + 1), static_cast<std::uint64_t>(d->index), d->method, {}, {}};
    // Positions count all events from 1, not just draws: a draw that is the third event is "event
    // 3".
    for (auto [min, max] : d->ranges) draw.ranges.push_back({min, max});
    draw.values.assign(d->values.begin(), d->values.end());
    room.draws.push_back(std::move(draw));
  }
  check.error = CheckRoom(room);
  if (!check.error.empty()) return check;
  check.ok = true;
  check.rooms = 1;
  check.draws = static_cast<int>(room.draws.size());
  return check;
}

}  // namespace coil
