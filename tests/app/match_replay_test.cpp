// Every match is a log: seeded offline and bot matches replay from their logs alone to the end
// the game reached, and a log that was changed or cut short is refused, naming the event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

#include "app/headless_sim.h"
#include "app/match_log_file.h"
#include "app/scenario/json_path.h"
#include "rules/match_log.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, gone with it. Made by mkdtemp: tests of other checkouts may run
// at the same time with the same process ids.
struct TempFolder {
  fs::path path;
  explicit TempFolder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so the path may be taken from pattern
    // only after this call.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path = pattern;
  }
  // Runs however the test ends, including the early return of a failed ASSERT, so the recorded
  // logs do not pile up.
  ~TempFolder() { fs::remove_all(path); }
};

struct SimRun {
  Boards board;
  int players;
  bool bot;
  std::vector<int> powerups;
  int matches;
  // Also the seed of the match when matches is 1: the log for seed 5 is then match-5.jsonl.
  std::uint64_t seed;
};

// Plays `run` with every log recorded; the per-match lines of the simulator.
std::vector<Json> Play(const SimRun& run, const fs::path& folder) {
  SimOptions options;
  options.match.options.board = run.board;
  options.match.options.players = run.players;
  options.match.options.botMatch = run.bot;
  options.match.options.powerups = run.powerups;
  options.match.seed = run.seed;
  options.matches = run.matches;
  options.jobs = 2;
  options.progress = false;
  // Logs land here as match-<seed>.jsonl, which is how the tests below find the file that belongs
  // to a result line.
  options.recordDir = folder.string();
  std::ostringstream out, err;
  EXPECT_EQ(RunSim(options, out, err), 0) << out.str();
  std::vector<Json> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    Json j = Json::parse(line);
    // The simulator's summary line is not a match, and keeping it would upset the count of
    // replayed logs.
    if (!j.contains("summary")) lines.push_back(j);
  }
  return lines;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts back the line ends that Lines stripped, then reads and replays the text. Reading and
// replaying both report through MatchLogError, so an empty result means the log passed both.
std::string ReplayError(const std::vector<std::string>& lines) {
  std::stringstream text;
  for (const std::string& line : lines) text << line << "\n";
  try {
    Replay(ReadLog(text));
  } catch (const MatchLogError& error) {
    return error.what();
  }
  return "";
}

}  // namespace

// 936 matches in all; online matches add 64 more (tests/online/match_log_test.cpp).
const SimRun RUNS[] = {
    {Boards::Classic, 2, false, {}, 180, 1000},      {Boards::Classic, 4, false, {}, 80, 2000},
    {Boards::Classic, 3, true, {1, 2, 3}, 80, 3000}, {Boards::Cobra, 4, false, {}, 80, 4000},
    {Boards::Cobra, 2, true, {1, 2, 3}, 80, 5000},   {Boards::Cobra, 4, true, {4, 5, 3}, 60, 5500},
    {Boards::Rattlesnake, 4, false, {}, 80, 6000},   {Boards::Rattlesnake, 3, true, {1, 2, 3}, 80, 7000},
    {Boards::Rainforest, 3, false, {}, 80, 8000},    {Boards::Rainforest, 4, true, {4, 5, 3}, 80, 9000},
    {Boards::Rainforest, 2, true, {1, 2, 3}, 56, 9500},
};

// One test per board, so a failure names the board; each picks its own rows out of RUNS.
class MatchReplay : public ::testing::TestWithParam<Boards> {};

TEST_P(MatchReplay, SeededOfflineAndBotMatchesReplayFromTheirLogsToTheEndTheyReached) {
  TempFolder folder(std::string("coilrush-replay-") + BoardName(GetParam()));
  // played is taken from the table and replayed from the logs that got through, so a simulator
  // that printed too few lines is caught at the end. For Classic both must reach 180 + 80 + 80 =
  // 340.
  int played = 0, replayed = 0;
  for (const SimRun& run : RUNS) {
    if (run.board != GetParam()) continue;
    SCOPED_TRACE(std::to_string(run.players) + " players" + (run.bot ? ", bot match" : ""));
    played += run.matches;
    for (const Json& line : Play(run, folder.path)) {
      const std::uint64_t seed = line["seed"].get<std::uint64_t>();
      const fs::path file = folder.path / ("match-" + std::to_string(seed) + ".jsonl");
      // Catching inside the loop lets one refused log be reported while the remaining matches are
      // still checked.
      try {
        MatchLog log = ReadMatchLogFile(file.string());
        EXPECT_EQ(log.seed, seed);
        MatchState end = Replay(log);
        EXPECT_TRUE(end.gameOver) << file;
        // The ranking worked out from the log alone is held against the one the simulator printed
        // for the live game.
        EXPECT_EQ(end.ranking, line["ranking"].get<std::vector<int>>()) << file;
        ++replayed;
      } catch (const MatchLogError& error) {
        ADD_FAILURE() << error.what();
      }
    }
  }
  EXPECT_EQ(replayed, played);
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, MatchReplay,
                         ::testing::Values(Boards::Classic, Boards::Cobra, Boards::Rattlesnake, Boards::Rainforest),
                         [](const auto& info) { return std::string(BoardName(info.param)); });

TEST(MatchLogCheck, ALogThatWasChangedOrCutShortIsRefusedNamingWhere) {
  TempFolder folder("coilrush-tamper");
  Play({Boards::Classic, 2, false, {}, 1, 5}, folder.path);
  const std::vector<std::string> log = Lines(folder.path / "match-5.jsonl");
  ASSERT_GT(log.size(), 10u);
  // Makes sure the untouched log is accepted; otherwise the refusals below could have a cause
  // other than the change made.
  ASSERT_EQ(ReplayError(log), "") << "the log as written replays";
  // The human's first roll, its walk and its move, by line; the draws of the board come first.
  auto lineOf = [&](const std::string& kind) {
    for (std::size_t i = 1; i < log.size(); ++i) {
      if (log[i].find("\"e\":\"" + kind + "\"") != std::string::npos) return i;
    }
    return std::size_t{0};
  };
  const std::size_t roll = lineOf("roll"), walk = lineOf("walk"), move = lineOf("move");
  // The cases edit these lines by index and take the line just before the roll as its dice draw,
  // so the order is checked first.
  ASSERT_TRUE(roll > 0 && roll < walk && walk < move);
  // The event's own number as written in the log. Messages that speak of a line use the index plus
  // one instead, since they count lines from 1.
  auto number = [&](std::size_t line) { return std::to_string(Json::parse(log[line])["n"].get<int>()); };
  // Works on a copy, so each case carries just its own change.
  auto with = [&](std::function<void(std::vector<std::string>&)> change) {
    std::vector<std::string> lines = log;
    change(lines);
    return lines;
  };
  auto replace = [](std::string& line, const std::string& from, const std::string& to) {
    // Stops a case from passing through an edit that never happened, say after a change in the
    // log's format. The ASSERT leaves only this lambda, so the remaining cases still run.
    ASSERT_NE(line.find(from), std::string::npos) << line;
    line.replace(line.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string error;
  };
  const std::string firstFace = Json::parse(log[roll])["face"].dump();
  // Always a valid face other than the one rolled: 4 becomes 5, and the rest become 4. The refusal
  // must then come from the mismatch and not from the range check.
  const std::string otherFace = firstFace == "4" ? "5" : "4";
  const Case cases[] = {
      {"a face changed", with([&](auto& l) { replace(l[roll], "\"face\":" + firstFace, "\"face\":" + otherFace); }),
       "event " + number(roll) + " (roll): face " + otherFace + " is not what the dice draw at event " +
           number(roll - 1) + " gave: " + firstFace},
      {"a face changed with its draw", with([&](auto& l) {
         // With roll and draw changed alike the two agree again, so the forgery shows only later,
         // when the move does not end where the log says. The draw is written as a decimal, hence
         // the ".0".
         replace(l[roll], "\"face\":" + firstFace, "\"face\":" + otherFace);
         replace(l[roll - 1], "\"value\":" + firstFace + ".0", "\"value\":" + otherFace + ".0");
       }),
       "event " + number(move) + " (move) ends on square"},
      {"a face that is no face", with([&](auto& l) { replace(l[roll], "\"face\":" + firstFace, "\"face\":7"); }),
       "event " + number(roll) + " (roll) does not apply: face 7 is not 0..5"},
      {"a roll given to the other player", with([&](auto& l) { replace(l[roll], "\"p\":0", "\"p\":1"); }),
       "event " + number(roll) + " (roll) does not apply: player 1 rolls on player 0's turn"},
      {"an event taken out", with([&](auto& l) { l.erase(l.begin() + static_cast<std::ptrdiff_t>(walk)); }),
       "line " + std::to_string(walk + 1) + ": event " + number(walk + 1) + " where event " + number(walk) + " belongs"},
      {"the end cut off", with([&](auto& l) { l.pop_back(); }), "with no end record: it is truncated"},
      {"cut in the middle of a line", with([&](auto& l) {
         // Keeps everything up to and including the move, then halves that last line, so the
         // reader fails on broken JSON before it can miss the end record.
         l.resize(move + 1);
         l[move] = l[move].substr(0, l[move].size() / 2);
       }),
       "line " + std::to_string(move + 1) + ": not a JSON object"},
      {"the end changed", with([&](auto& l) { replace(l.back(), "\"gameOver\":true", "\"gameOver\":false"); }),
       "the end record says"},
      {"an event of no known kind", with([&](auto& l) { replace(l[walk], "\"walk\"", "\"teleport\""); }),
       "line " + std::to_string(walk + 1) + ": unknown event \"teleport\""},
      {"no setup", with([&](auto& l) { l.erase(l.begin()); }), "line 1: not a Coil Rush match log"},
      {"a board of no kind", with([&](auto& l) { replace(l[0], "\"Classic\"", "\"Lava\""); }), "line 1: \"board\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = ReplayError(c.lines);
    // Looks for a part of the message, so a case can name just the place and reason it cares
    // about.
    EXPECT_NE(error.find(c.error), std::string::npos) << "error: \"" << error << "\"";
  }
}

}  // namespace coil::test
