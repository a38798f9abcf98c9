/*
 * Turns a match into JSON lines and back, and proves a log by playing it again. WriteLog and
 * ReadLog are mirror images: ToJson and EventOf must agree on event names and keys, and SetupJson
 * and SetupOf on the setup. Replay starts from the setup, applies the events one by one, compares
 * what each logged, and last compares the whole state with the end record through StateJson.
 * Failures found by these checks are thrown as MatchLogError, and ReadLog puts the line number in
 * front of those raised while reading a record.
 */
#include "rules/match_log.h"

#include <istream>
#include <ostream>

#include "rules/match_log_draws.h"
#include "rules/match_rules.h"

namespace coil {

using Json = nlohmann::ordered_json;

namespace {

constexpr const char* FORMAT = "coilrush-match";
// 2: online logs carry the room's draws, commitment and seed. Version 1 logs still replay.
constexpr int VERSION = 2;
// Indexed by the value of BoardKind, both when writing and when reading, so the order here must
// follow that enum.
constexpr const char* BOARD_NAMES[] = {"Classic", "Cobra", "Rattlesnake", "Rainforest"};

// Starts an event record with the two keys most events share, "e" for its name and "p" for the
// player; callers add their own fields after them.
Json PlayerEvent(std::string_view name, int player) { return Json{{"e", name}, {"p", player}}; }

// Refuses a missing key and a number written with a fraction alike: 3 passes, 3.0 and "3" do not.
int IntField(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) throw MatchLogError(std::string("no whole number \"") + key + "\"");
  return it->get<int>();
}

int PlayerOf(const Json& j) { return IntField(j, "p"); }

// Visitor over MatchEvent. Each alternative needs an overload here or std::visit does not compile,
// but nothing forces the matching branch in EventOf: without it a new event can be written and
// then fails to read as unknown.
struct ToJson {
  Json operator()(const RollEvent& e) const {
    Json j = PlayerEvent("roll", e.player);
    j["face"] = e.face;
    return j;
  }
  Json operator()(const RerollEvent& e) const { return PlayerEvent("reroll", e.player); }
  Json operator()(const WalkEvent& e) const { return PlayerEvent("walk", e.player); }
  Json operator()(const MoveEvent& e) const { return PlayerEvent("move", e.player); }
  Json operator()(const PowerEvent& e) const {
    Json j = PlayerEvent("power", e.player);
    j["change"] = PowerChangeName(e.change);
    // A negative target means none and is left out; EventOf turns the missing key back into -1.
    if (e.target >= 0) j["target"] = e.target;
    return j;
  }
  Json operator()(const AttackEvent& e) const { return Json{{"e", "attack"}, {"row", e.row}, {"column", e.column}}; }
  Json operator()(const HitEvent& e) const { return PlayerEvent("hit", e.player); }
  Json operator()(const SweepEndEvent&) const { return Json{{"e", "sweep_end"}}; }
  Json operator()(const LeaveEvent& e) const { return PlayerEvent("leave", e.player); }
  Json operator()(const TurnEvent& e) const {
    Json j = PlayerEvent("turn", e.player);
    j["last"] = e.last;
    j["boardTurn"] = e.boardTurn;
    return j;
  }
  Json operator()(const FinishEvent& e) const { return PlayerEvent("finish", e.player); }
  Json operator()(const GameOverEvent&) const { return Json{{"e", "game_over"}}; }
  Json operator()(const DrawEvent& e) const { return Json{{"e", "draw"}, {"purpose", e.purpose}, {"value", e.value}}; }
  // The keys of a draw log's line (app/draw_log.h), so that `verify` reads a match log too.
  Json operator()(const RoomDrawEvent& e) const {
    // Begun as an array, not a default Json, so that a draw without ranges is written as [] and
    // not null, which RoomDrawOf would refuse.
    Json ranges = Json::array();
    for (auto [min, max] : e.ranges) ranges.push_back({min, max});
    return Json{{"e", "room_draw"}, {"draw", e.index},   {"sender", e.sender}, {"p", e.player},
                {"method", e.method}, {"ranges", ranges}, {"values", e.values}};
  }
  Json operator()(const ChoiceEvent& e) const {
    Json j = PlayerEvent("choice", e.player);
    j["tap"] = e.tap;
    if (e.target >= 0) j["target"] = e.target;
    return j;
  }
  Json operator()(const PlaceEvent& e) const {
    Json j = PlayerEvent("place", e.player);
    j["square"] = e.square;
    return j;
  }
};

std::string StringField(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) throw MatchLogError(std::string("no text \"") + key + "\"");
  return it->get<std::string>();
}

// Reads the four plain fields first, then checks that both lists are arrays before walking them,
// so a damaged record ends in a MatchLogError that says which part is wrong.
RoomDrawEvent RoomDrawOf(const Json& j) {
  RoomDrawEvent draw{IntField(j, "draw"), IntField(j, "sender"), PlayerOf(j), StringField(j, "method"), {}, {}};
  auto ranges = j.find("ranges");
  auto values = j.find("values");
  if (ranges == j.end() || !ranges->is_array() || values == j.end() || !values->is_array()) {
    throw MatchLogError("a room draw needs \"ranges\" and \"values\"");
  }
  for (const Json& r : *ranges) {
    // The maximum is excluded, so [5, 5] would allow no value and is refused, while [5, 6] allows
    // just 5.
    if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() || !r[1].is_number_integer() || r[0] >= r[1]) {
      throw MatchLogError("a room draw's range is not [min, max] with min below max");
    }
    draw.ranges.emplace_back(r[0].get<int>(), r[1].get<int>());
  }
  for (const Json& v : *values) {
    if (!v.is_number_integer()) throw MatchLogError("a room draw's value is not a whole number");
    draw.values.push_back(v.get<int>());
  }
  // Values belong to ranges by position, so lists of different length could not be paired.
  if (draw.values.size() != draw.ranges.size()) throw MatchLogError("a room draw needs one value per range");
  return draw;
}

// The reverse of ToJson: picks the event type by "e" and demands its fields. Keys it does not know
// are ignored; a name it does not know is an error.
MatchEvent EventOf(const Json& j) {
  auto name = j.find("e");
  if (name == j.end() || !name->is_string()) throw MatchLogError("no event name \"e\"");
  const std::string e = name->get<std::string>();
  if (e == "roll") return RollEvent{PlayerOf(j), IntField(j, "face")};
  if (e == "reroll") return RerollEvent{PlayerOf(j)};
  if (e == "walk") return WalkEvent{PlayerOf(j)};
  if (e == "move") return MoveEvent{PlayerOf(j)};
  if (e == "power") {
    PowerEvent power;
    power.player = PlayerOf(j);
    auto change = j.find("change");
    // PowerChangeOf also fills in power.change when it knows the name, so this condition both
    // checks and reads.
    if (change == j.end() || !change->is_string() || !PowerChangeOf(change->get<std::string>(), power.change)) {
      throw MatchLogError("no known power-up change \"change\"");
    }
    power.target = j.contains("target") ? IntField(j, "target") : -1;
    return power;
  }
  if (e == "attack") return AttackEvent{IntField(j, "row"), IntField(j, "column")};
  if (e == "hit") return HitEvent{PlayerOf(j)};
  if (e == "sweep_end") return SweepEndEvent{};
  if (e == "leave") return LeaveEvent{PlayerOf(j)};
  if (e == "turn") return TurnEvent{PlayerOf(j), IntField(j, "last"), IntField(j, "boardTurn")};
  if (e == "finish") return FinishEvent{PlayerOf(j)};
  if (e == "game_over") return GameOverEvent{};
  if (e == "place") return PlaceEvent{PlayerOf(j), IntField(j, "square")};
  if (e == "draw") {
    auto purpose = j.find("purpose");
    auto value = j.find("value");
    if (purpose == j.end() || !purpose->is_string()) throw MatchLogError("no draw purpose \"purpose\"");
    // Any number will do here, whole or fractional, because DrawEvent keeps its value as a double.
    if (value == j.end() || !value->is_number()) throw MatchLogError("no drawn \"value\"");
    return DrawEvent{purpose->get<std::string>(), value->get<double>()};
  }
  if (e == "room_draw") return RoomDrawOf(j);
  if (e == "choice") return ChoiceEvent{PlayerOf(j), StringField(j, "tap"), j.contains("target") ? IntField(j, "target") : -1};
  throw MatchLogError("unknown event \"" + e + "\"");
}

// Players, board, layout and human must be present; the flags and the two lists may be missing and
// then count as false and empty.
MatchSetup SetupOf(const Json& j) {
  MatchSetup setup;
  setup.players = IntField(j, "players");
  if (setup.players < 2 || setup.players > MatchSetup::MAX_PLAYERS) throw MatchLogError("\"players\" is not 2..4");
  auto board = j.find("board");
  bool known = false;
  // A missing or non-text board skips the loop and leaves known false. "Rattlesnake" matches at b
  // = 2 and becomes the BoardKind of value 2.
  for (int b = 0; board != j.end() && board->is_string() && b < 4; ++b) {
    if (*board == BOARD_NAMES[b]) {
      setup.board = static_cast<BoardKind>(b);
      known = true;
    }
  }
  if (!known) throw MatchLogError("\"board\" is not Classic, Cobra, Rattlesnake or Rainforest");
  setup.layout = IntField(j, "layout");
  setup.human = IntField(j, "human");
  setup.botMatch = j.value("bot", false);
  setup.online = j.value("online", false);
  setup.snakesDisabled = j.value("snakesDisabled", false);
  setup.puddles = j.value("puddles", std::vector<int>{});
  setup.cobras = j.value("cobras", std::vector<int>{});
  return setup;
}

}  // namespace

// Builds the first record of a log. The format name and version come ahead of the setup because
// ReadLog judges them before it reads anything else.
Json SetupJson(const MatchSetup& setup, std::uint64_t seed, const std::string& commitment) {
  Json j;
  j["log"] = FORMAT;
  j["version"] = VERSION;
  j["seed"] = seed;
  // The key of a draw log's commitment line, so that `verify` reads a match log too.
  if (!commitment.empty()) j["commitment"] = commitment;
  j["setup"] = {{"players", setup.players},
                {"board", BOARD_NAMES[static_cast<int>(setup.board)]},
                {"layout", setup.layout},
                {"human", setup.human},
                {"bot", setup.botMatch},
                {"online", setup.online},
                {"snakesDisabled", setup.snakesDisabled},
                {"puddles", setup.puddles},
                {"cobras", setup.cobras}};
  return j;
}

// Merges the event's own keys after "n", which counts from 1. Square and turn are written just
// when the match recorded them, and a missing one means Replay has nothing to compare.
Json EventJson(const LoggedEvent& logged, std::size_t number) {
  Json j{{"n", number}};
  j.update(std::visit(ToJson{}, logged.event));
  if (logged.square) j["square"] = *logged.square;
  if (logged.turn) j["turn"] = *logged.turn;
  return j;
}

// Replay compares this output with the stored end record for equality, so renaming, adding or
// dropping a key makes logs already written fail at their end.
Json StateJson(const MatchState& s) {
  Json pieces = Json::array();
  for (int p = 0; p < s.setup.players; ++p) {
    const PieceState& piece = s.pieces[p];
    // The state counts path positions from 0 and the log counts squares from 1, so a piece at 14
    // is written as square 15.
    pieces.push_back({{"square", piece.at + 1},
                      {"finished", piece.finished},
                      {"left", piece.left},
                      {"frozen", piece.frozen},
                      {"magnetPull", piece.magnetPull}});
  }
  // Lists just the powers that are on, in the fixed order of the table below; that order is part
  // of the comparison too, since JSON arrays are equal only element by element.
  Json inForce = Json::array();
  const std::pair<bool, const char*> powers[] = {{s.shield, "shield"}, {s.catapult, "catapult"}, {s.magnet, "magnet"},
                                                 {s.freeze, "freeze"}, {s.swap, "swap"},         {s.reroll, "reroll"}};
  for (auto [on, name] : powers) {
    if (on) inForce.push_back(name);
  }
  return Json{{"whosTurn", s.whosTurn}, {"ranking", s.ranking},       {"gameOver", s.gameOver},
              {"moves", s.moves},       {"pieces", pieces},           {"inForce", inForce},
              {"attacksBegun", s.attacksBegun}, {"boardTurn", s.boardTurn}};
}

// Writes one record per line. With no end state the log simply stops after its last event, which
// ReadLog accepts and Replay refuses.
void WriteLog(const MatchLog& log, std::ostream& out) {
  Json setup = SetupJson(log.setup, log.seed, log.commitment);
  if (!log.loadout.empty()) setup["loadout"] = log.loadout;
  out << setup.dump() << "\n";
  for (std::size_t i = 0; i < log.events.size(); ++i) out << EventJson(log.events[i], i + 1).dump() << "\n";
  if (log.end) {
    Json end{{"end", true}, {"events", log.events.size()}, {"state", *log.end}};
    if (!log.reveal.empty()) end["reveal"] = log.reveal;
    out << end.dump() << "\n";
  }
}

// Takes the records in a strict order: setup first, then events, then at most one end record with
// nothing but blank lines after it. Blank lines are skipped but still counted, so line numbers in
// messages match the text.
MatchLog ReadLog(std::istream& in) {
  MatchLog log;
  std::string text;
  int line = 0;
  bool setupRead = false;
  // Always throws, and the code after each call relies on that: it goes on as if the check had
  // passed. The line is captured by reference to name the current one.
  auto fail = [&line](const std::string& why) { throw MatchLogError("line " + std::to_string(line) + ": " + why); };
  while (std::getline(in, text)) {
    ++line;
    if (text.empty()) continue;
    if (log.end) fail("a record after the end record");
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // check turns into an error with its line.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) fail("not a JSON object");
    try {
      if (!setupRead) {
        if (j.value("log", "") != FORMAT) fail("not a Coil Rush match log (no \"log\": \"coilrush-match\")");
        log.version = j.value("version", 0);
        // A missing version reads as 0 and is refused here.
        if (log.version != 1 && log.version != VERSION) {
          fail("log version " + j.value("version", Json()).dump() + " is not 1 or 2");
        }
        if (j.contains("commitment")) log.commitment = StringField(j, "commitment");
        if (j.contains("loadout")) {
          if (!j["loadout"].is_array()) fail("\"loadout\" is not a list of power-up kinds");
          for (const Json& kind : j["loadout"]) {
            if (!kind.is_number_integer() || kind.get<int>() < 1 || kind.get<int>() > 5) {
              fail("\"loadout\" holds " + kind.dump() + ", not a power-up kind 1..5");
            }
            log.loadout.push_back(kind.get<int>());
          }
        }
        // The seed is a full unsigned 64-bit number, so a negative or fractional one is refused.
        if (!j.contains("seed") || !j["seed"].is_number_unsigned()) fail("no seed");
        log.seed = j["seed"].get<std::uint64_t>();
        if (!j.contains("setup") || !j["setup"].is_object()) fail("no setup record");
        log.setup = SetupOf(j["setup"]);
        setupRead = true;
        continue;
      }
      if (j.contains("end")) {
        // Catches events cut from the end of the list, which the numbering check below cannot
        // notice: without the last of 40 events, numbers 1 to 39 still run on without a gap.
        if (IntField(j, "events") != static_cast<int>(log.events.size())) {
          fail("the end record counts " + j["events"].dump() + " events, the log has " +
               std::to_string(log.events.size()));
        }
        if (!j.contains("state") || !j["state"].is_object()) fail("the end record has no state");
        if (j.contains("reveal")) log.reveal = StringField(j, "reveal");
        log.end = j["state"];
        continue;
      }
      int number = IntField(j, "n");
      // After four events the next must be number 5, so a lost, repeated or swapped line is found
      // where it happens.
      if (number != static_cast<int>(log.events.size()) + 1) {
        fail("event " + std::to_string(number) + " where event " + std::to_string(log.events.size() + 1) +
             " belongs");
      }
      LoggedEvent logged{EventOf(j)};
      if (j.contains("square")) logged.square = IntField(j, "square");
      if (j.contains("turn")) logged.turn = IntField(j, "turn");
      log.events.push_back(std::move(logged));
    } catch (const MatchLogError& error) {
      // Errors thrown by fail() already name the line.
      std::string what = error.what();
      if (what.rfind("line ", 0) == 0) throw;
      fail(what);
    }
  }
  // Also reached when the input holds nothing but blank lines.
  if (!setupRead) throw MatchLogError("the log is empty: no setup record");
  return log;
}

// Stops at the first event that disagrees, so the message points to where the replay and the log
// part, not to later consequences.
MatchState Replay(const MatchLog& log) {
  MatchState state = StartOfMatch(log.setup);
  // Version 1 online logs hold no draws to check their values against.
  const bool checkDraws = log.version >= 2 || !log.setup.online;
  DrawTrail trail(log.setup);
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const LoggedEvent& logged = log.events[i];
    const std::string name = "event " + std::to_string(i + 1) + " (" + std::string(EventName(logged.event)) + ")";
    MatchStep step = Apply(state, logged.event);
    if (!step.refused.empty()) throw MatchLogError(name + " does not apply: " + step.refused);
    // The trail is given the events in order, since a value has to come from a draw before it.
    // With checks off the text is empty and nothing is reported.
    if (std::string wrong = checkDraws ? trail.Check(logged.event, i + 1) : ""; !wrong.empty()) {
      throw MatchLogError(name + ": " + wrong);
    }
    state = std::move(step.state);
    // Limited to moves because a place event has a "square" key of its own, which ReadLog also
    // stores in logged.square; there it is an input, not a result to check.
    if (const MoveEvent* move = std::get_if<MoveEvent>(&logged.event); move && logged.square) {
      int square = state.pieces[move->player].at + 1;
      if (square != *logged.square) {
        throw MatchLogError(name + " ends on square " + std::to_string(square) + ", the log says " +
                            std::to_string(*logged.square));
      }
    }
    // Compared after the step's state has been taken over, so whosTurn is the player on turn once
    // the event is done.
    if (logged.turn && state.whosTurn != *logged.turn) {
      throw MatchLogError(name + " passes the turn to player " + std::to_string(state.whosTurn) +
                          ", the log says player " + std::to_string(*logged.turn));
    }
  }
  if (!log.end) {
    throw MatchLogError("the log ends after event " + std::to_string(log.events.size()) +
                        " with no end record: it is truncated, or the match was still running");
  }
  // Finds differences that the checks on single events pass over, such as a ranking, a frozen
  // piece or a power still in force.
  if (Json replayed = StateJson(state); replayed != *log.end) {
    throw MatchLogError("the replayed match ends in " + replayed.dump() + ", the end record says " + log.end->dump());
  }
  return state;
}

}  // namespace coil
