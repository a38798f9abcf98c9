// Every match is a log: seeded offline and bot matches replay from their logs alone to the end
// the game reached, and a log that was changed or cut short is refused, naming the event.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/headless_sim.h"
#include "app/match_log_file.h"
#include "app/scenario/json_path.h"
#include "rules/match_log.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, gone with it.
struct TempFolder {
  fs::path path;
  explicit TempFolder(const std::string& name)
      : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
  }
  ~TempFolder() { fs::remove_all(path); }
};

struct SimRun {
  Boards board;
  int players;
  bool bot;
  std::vector<int> powerups;
  int matches;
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
  options.recordDir = folder.string();
  std::ostringstream out, err;
  EXPECT_EQ(RunSim(options, out, err), 0) << out.str();
  std::vector<Json> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    Json j = Json::parse(line);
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

class MatchReplay : public ::testing::TestWithParam<Boards> {};

TEST_P(MatchReplay, SeededOfflineAndBotMatchesReplayFromTheirLogsToTheEndTheyReached) {
  TempFolder folder(std::string("coilrush-replay-") + BoardName(GetParam()));
  int played = 0, replayed = 0;
  for (const SimRun& run : RUNS) {
    if (run.board != GetParam()) continue;
    SCOPED_TRACE(std::to_string(run.players) + " players" + (run.bot ? ", bot match" : ""));
    played += run.matches;
    for (const Json& line : Play(run, folder.path)) {
      const std::uint64_t seed = line["seed"].get<std::uint64_t>();
      const fs::path file = folder.path / ("match-" + std::to_string(seed) + ".jsonl");
      try {
        MatchLog log = ReadMatchLogFile(file.string());
        EXPECT_EQ(log.seed, seed);
        MatchState end = Replay(log);
        EXPECT_TRUE(end.gameOver) << file;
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
  ASSERT_EQ(ReplayError(log), "") << "the log as written replays";
  // log[1] is event 1, the human's first roll; log[2] its walk, log[3] its move.
  auto with = [&](std::function<void(std::vector<std::string>&)> change) {
    std::vector<std::string> lines = log;
    change(lines);
    return lines;
  };
  auto replace = [](std::string& line, const std::string& from, const std::string& to) {
    ASSERT_NE(line.find(from), std::string::npos) << line;
    line.replace(line.find(from), from.size(), to);
  };
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* error;
  };
  const std::string firstFace = Json::parse(log[1])["face"].dump();
  const std::string otherFace = firstFace == "4" ? "5" : "4";
  const Case cases[] = {
      {"a face changed", with([&](auto& l) { replace(l[1], "\"face\":" + firstFace, "\"face\":" + otherFace); }),
       "event 3 (move) ends on square"},
      {"a face that is no face", with([&](auto& l) { replace(l[1], "\"face\":" + firstFace, "\"face\":7"); }),
       "event 1 (roll) does not apply: face 7 is not 0..5"},
      {"a roll given to the other player", with([&](auto& l) { replace(l[1], "\"p\":0", "\"p\":1"); }),
       "event 1 (roll) does not apply: player 1 rolls on player 0's turn"},
      {"an event taken out", with([&](auto& l) { l.erase(l.begin() + 2); }), "line 3: event 3 where event 2 belongs"},
      {"the end cut off", with([&](auto& l) { l.pop_back(); }), "with no end record: it is truncated"},
      {"cut in the middle of a line", with([&](auto& l) {
         l.resize(6);
         l[5] = l[5].substr(0, l[5].size() / 2);
       }),
       "line 6: not a JSON object"},
      {"the end changed", with([&](auto& l) { replace(l.back(), "\"gameOver\":true", "\"gameOver\":false"); }),
       "the end record says"},
      {"an event of no known kind", with([&](auto& l) { replace(l[2], "\"walk\"", "\"teleport\""); }),
       "line 3: unknown event \"teleport\""},
      {"no setup", with([&](auto& l) { l.erase(l.begin()); }), "line 1: not a Coil Rush match log"},
      {"a board of no kind", with([&](auto& l) { replace(l[0], "\"Classic\"", "\"Lava\""); }), "line 1: \"board\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = ReplayError(c.lines);
    EXPECT_NE(error.find(c.error), std::string::npos) << "error: \"" << error << "\"";
  }
}

}  // namespace coil::test
