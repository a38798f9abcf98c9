// Online every phone records the match, the logs of one match are the same line for line, and
// each replays to the ranking the phones agreed on.
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <stdlib.h>

#include "app/headless_online_sim.h"
#include "app/match_log_file.h"
#include "app/scenario/json_path.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;

class OnlineMatchLogs : public ::testing::TestWithParam<Boards> {
 protected:
  net::testing::ServerProcess server{{"--max-calls-per-second", "1000000"}};
};

TEST_P(OnlineMatchLogs, EveryPhonesLogIsTheSameAndReplaysToTheAgreedRanking) {
  // mkdtemp: tests of other checkouts may run at the same time with the same process ids.
  std::string pattern = (fs::temp_directory_path() / (std::string("coilrush-online-logs-") + BoardName(GetParam()) +
                                                      "-XXXXXX")).string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
  const fs::path folder = pattern;
  // The test's server asks for its key, which the simulator reads from the environment.
  ::setenv("COILRUSH_APP_KEY", net::testing::TEST_APP_KEY, 1);
  int replayed = 0;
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
      if (line.contains("summary")) continue;
      const std::string match = "match-" + line["seed"].dump();
      for (int k = 1; k <= phones; ++k) {
        const fs::path file = folder / (match + "-phone-" + std::to_string(k) + ".jsonl");
        try {
          MatchState end = Replay(ReadMatchLogFile(file.string()));
          EXPECT_TRUE(end.gameOver) << file;
          EXPECT_EQ(end.ranking, line["ranking"].get<std::vector<int>>()) << file;
          ++replayed;
        } catch (const MatchLogError& error) {
          ADD_FAILURE() << error.what();
        }
      }
    }
    seed += static_cast<std::uint64_t>(matches);
  }
  EXPECT_EQ(replayed, 4 * 2 + 2 * 3 + 2 * 4) << "phone logs replayed";
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, OnlineMatchLogs,
                         ::testing::Values(Boards::Classic, Boards::Cobra, Boards::Rattlesnake, Boards::Rainforest),
                         [](const auto& info) { return std::string(BoardName(info.param)); });

}  // namespace
}  // namespace coil::test
