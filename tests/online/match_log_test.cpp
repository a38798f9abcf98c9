// Online every phone records the match, the logs of one match are the same line for line, each
// replays to the ranking the phones agreed on, and its draws follow from the room's seed.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <stdlib.h>

#include "app/draw_log.h"
#include "app/headless_online_sim.h"
#include "app/match_log_file.h"
#include "app/scenario/json_path.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each board plays on a server process of
// its own.
class OnlineMatchLogs : public ::testing::TestWithParam<Boards> {
 protected:
  net::testing::ServerProcess server{{"--max-calls-per-second", "1000000"}};
};

// The simulator plays three groups of matches into one folder and prints a JSON line per match.
// That line's seed leads to the log files and its ranking is what each phone's replayed log must
// end on.
TEST_P(OnlineMatchLogs, EveryPhonesLogIsTheSameAndReplaysToTheAgreedRanking) {
  // mkdtemp: tests of other checkouts may run at the same time with the same process ids.
  std::string pattern = (fs::temp_directory_path() / (std::string("coilrush-online-logs-") + BoardName(GetParam()) +
                                                      "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X's of the string itself, so the folder may be taken
  // from the pattern only after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
  const fs::path folder = pattern;
  // The test's server asks for its key, which the simulator reads from the environment.
  ::setenv("COILRUSH_APP_KEY", net::testing::TEST_APP_KEY, 1);
  int replayed = 0;
  // Boards start a hundred seeds apart, so the eight matches of one board share no seed with those
  // of another.
  std::uint64_t seed = 40 + 100 * static_cast<std::uint64_t>(GetParam());
  for (auto [phones, matches, powerups] : {std::tuple{2, 4, std::vector<int>{1, 2, 3}},
                                          std::tuple{3, 2, std::vector<int>{4, 5, 3}},
                                          std::tuple{4, 2, std::vector<int>{1, 2, 3}}}) {
    SCOPED_TRACE(std::to_string(phones) + " phones");
    OnlineSimOptions options;
    options.phones = phones;
    options.board = GetParam();
    options.powerups = powerups;
    options.seed = seed;
    options.matches = matches;
    options.server = "127.0.0.1:" + std::to_string(server.port);
    options.maxFrames = 60 * 60 * 600;  // ten hours of play: a long cobra match still ends
    options.progress = false;
    options.recordDir = folder.string();
    std::ostringstream out, err;
    EXPECT_EQ(RunOnlineSim(options, out, err), 0) << out.str();
    std::istringstream lines(out.str());
    for (std::string text; std::getline(lines, text);) {
      Json line = Json::parse(text);
      // The summary line stands for no single match, so it is passed over before a seed and a
      // ranking are read.
      if (line.contains("summary")) continue;
      const std::string match = "match-" + line["seed"].dump();
      for (int k = 1; k <= phones; ++k) {
        const fs::path file = folder / (match + "-phone-" + std::to_string(k) + ".jsonl");
        // A log that cannot be read or replayed fails the test but not the loop, so the other
        // phones' logs are still checked; it is left out of the count.
        try {
          const MatchLog log = ReadMatchLogFile(file.string());
          MatchState end = Replay(log);
          EXPECT_TRUE(end.gameOver) << file;
          const DrawCheck draws = VerifyMatchLogDraws(log);
          EXPECT_TRUE(draws.ok) << file << ": " << draws.error;
          EXPECT_EQ(end.ranking, line["ranking"].get<std::vector<int>>()) << file;
          ++replayed;
        } catch (const MatchLogError& error) {
          ADD_FAILURE() << error.what();
        }
      }
    }
    // Moves past the seeds of this group: from 40 the groups start at 40, 44 and 46. File names
    // tell matches apart by seed alone, so groups sharing a seed would share names.
    seed += static_cast<std::uint64_t>(matches);
  }
  // Matches times phones for each group, 8 + 6 + 8 = 22. Without this count a run that printed no
  // match lines would check nothing and still pass.
  EXPECT_EQ(replayed, 4 * 2 + 2 * 3 + 2 * 4) << "phone logs replayed";
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, OnlineMatchLogs,
                         ::testing::Values(Boards::Classic, Boards::Cobra, Boards::Rattlesnake, Boards::Rainforest),
                         [](const auto& info) { return std::string(BoardName(info.param)); });

// One recorded match's log, its lines changed by `change`: what replay and the seed's check say.
struct Tampered {
  // The message of the error thrown while reading or replaying, empty if none was.
  std::string replay;
  // The error of the seed's check. It is also empty when replay failed, as the check is then never
  // reached, so read it together with `replay`.
  std::string draws;
};

// One match is recorded for the whole suite and kept in static members; tests change copies of its
// lines, never the lines themselves.
class OnlineMatchLogCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<net::testing::ServerProcess>(
        std::vector<std::string>{"--max-calls-per-second", "1000000"});
    std::string pattern = (fs::temp_directory_path() / "coilrush-online-tamper-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    folder = pattern;
    ::setenv("COILRUSH_APP_KEY", net::testing::TEST_APP_KEY, 1);
    OnlineSimOptions options;
    options.phones = 2;
    options.seed = 7;
    options.server = "127.0.0.1:" + std::to_string(server->port);
    options.progress = false;
    options.recordDir = folder.string();
    std::ostringstream out, err;
    ASSERT_EQ(RunOnlineSim(options, out, err), 0) << out.str();
    // The name follows from the options above: seed 7, first phone.
    std::ifstream in(folder / "match-7-phone-1.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  static void TearDownTestSuite() {
    fs::remove_all(folder);
    server.reset();
  }

  // Applies the change to a copy of the lines, then reads, replays and checks it in that order. A
  // MatchLogError ends the sequence and becomes `replay`.
  static Tampered With(const std::function<void(std::vector<std::string>&)>& change) {
    std::vector<std::string> changed = lines;
    change(changed);
    std::stringstream text;
    for (const std::string& line : changed) text << line << "\n";
    Tampered said;
    try {
      MatchLog log = ReadLog(text);
      Replay(log);
      const DrawCheck check = VerifyMatchLogDraws(log);
      said.draws = check.ok ? "" : check.error;
    } catch (const MatchLogError& error) {
      said.replay = error.what();
    }
    return said;
  }
  // The first line holding every one of `parts`.
  static std::size_t LineWith(std::initializer_list<std::string> parts) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return lines[i].find(p) != std::string::npos; })) return i;
    }
    ADD_FAILURE() << "no line of the log holds all of the parts";
    return 0;
  }

  static inline std::unique_ptr<net::testing::ServerProcess> server;
  static inline fs::path folder;
  static inline std::vector<std::string> lines;
};

TEST_F(OnlineMatchLogCheck, AChangedFaceOrDrawIsRefusedNamingTheDraw) {
  ASSERT_GT(lines.size(), 10u);
  // The unchanged log must pass both checks first, or the refusals below would prove nothing.
  EXPECT_EQ(With([](auto&) {}).replay, "");
  EXPECT_EQ(With([](auto&) {}).draws, "") << "the log as written holds its room's seed, and its draws follow from it";
  ASSERT_NE(lines.front().find("\"commitment\":\""), std::string::npos) << lines.front();
  ASSERT_NE(lines.back().find("\"reveal\":\""), std::string::npos) << lines.back();

  const std::size_t roll = LineWith({"\"e\":\"roll\""});
  const Json rolled = Json::parse(lines[roll]);
  const int face = rolled["face"].get<int>();
  // Another face that is still a die's value: 4 becomes 5, and any other face becomes 4.
  const int other = face == 4 ? 5 : 4;
  // Walks back from the roll to the nearest draw before it, the one that gave its face.
  std::size_t drawn = roll;
  while (drawn > 0 && Json::parse(lines[drawn]).value("e", "") != "room_draw") --drawn;
  const Json draw = Json::parse(lines[drawn]);
  const std::string name = "draw " + draw["draw"].dump() + " (" + draw["method"].get<std::string>() + ", event " +
                           draw["n"].dump() + ")";
  // Changes the first match only. The assertion leaves just this lambda, so a missing text fails
  // the test but the caller goes on.
  auto replace = [](std::string& line, const std::string& from, const std::string& to) {
    ASSERT_NE(line.find(from), std::string::npos) << line;
    line.replace(line.find(from), from.size(), to);
  };
  // The roll's line changes while its draw's line keeps the old face, so replay itself finds the
  // two at odds.
  const Tampered faceChanged = With([&](auto& l) {
    replace(l[roll], "\"face\":" + std::to_string(face), "\"face\":" + std::to_string(other));
  });
  EXPECT_EQ(faceChanged.replay, "event " + rolled["n"].dump() + " (roll): face " + std::to_string(other) +
                                    " is not what " + name + " gave: " + std::to_string(face));

  // The board's draw changed: every event still replays, but the seed gives other values.
  const std::size_t board = LineWith({"\"method\":\"InitBoard\""});
  const Json init = Json::parse(lines[board]);
  const Tampered boardChanged = With([&](auto& l) {
    // The second value is swapped and the first kept: values starting 2,0 become 2,1, and 2,3
    // become 2,0.
    const std::string puddle = init["values"][1].dump();
    replace(l[board], "\"values\":[" + init["values"][0].dump() + "," + puddle,
            "\"values\":[" + init["values"][0].dump() + "," + (puddle == "0" ? "1" : "0"));
  });
  EXPECT_EQ(boardChanged.replay, "");
  EXPECT_NE(boardChanged.draws.find("draw 0 (InitBoard, event " + init["n"].dump() +
                                    "): values"), std::string::npos) << boardChanged.draws;
  EXPECT_NE(boardChanged.draws.find("do not follow from the revealed seed"), std::string::npos) << boardChanged.draws;

  const Tampered seedChanged = With([&](auto& l) {
    std::string& end = l.back();
    // The text searched for is 10 characters long, so this is the seed's first digit. Swapping one
    // digit keeps the seed's length, and the commitment no longer fits it.
    const auto at = end.find("\"reveal\":\"") + 10;
    end[at] = end[at] == '0' ? '1' : '0';
  });
  EXPECT_NE(seedChanged.draws.find("does not match the commitment"), std::string::npos) << seedChanged.draws;
}

}  // namespace
}  // namespace coil::test
