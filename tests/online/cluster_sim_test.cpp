// sim --online over the nodes of one cluster: the phones of each match are dealt over three
// coilrush-server nodes sharing a throwaway Redis, and every phone must agree turn by turn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <sstream>

#include "app/headless_online_sim.h"
#include "net/redis_process.h"
#include "net/server_process.h"

namespace coil::test {
namespace {

using net::testing::RedisProcess;
using net::testing::ServerProcess;

TEST(ClusterSim, PhonesDealtOverThreeNodesPlayWholeMatchesInAgreement) {
  if (RedisProcess::Binary().empty()) GTEST_SKIP() << "redis-server is not installed (./build.sh installs it)";
  RedisProcess redis;
  std::deque<ServerProcess> nodes;
  OnlineSimOptions options;
  for (int i = 0; i < 3; ++i) {
    // Lockstep sends far faster than real time.
    nodes.emplace_back(std::vector<std::string>{"--directory", redis.Url(), "--max-calls-per-second", "1000000"});
    options.servers.push_back("127.0.0.1:" + std::to_string(nodes.back().port));
  }
  // The nodes ask for the test key; the sim takes it from the environment, as from an operator.
  setenv("COILRUSH_APP_KEY", net::testing::TEST_APP_KEY, 1);
  struct Case {
    int phones;
    Boards board;
  };
  for (const Case c : {Case{4, Boards::Classic}, Case{2, Boards::Cobra}, Case{3, Boards::Rainforest}}) {
    options.phones = c.phones;
    options.board = c.board;
    options.matches = 3;
    options.seed = 3;
    options.progress = false;
    std::ostringstream out, err;
    EXPECT_EQ(RunOnlineSim(options, out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("\"errors\":0"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"servers\":3"), std::string::npos) << out.str();
  }
  // Each match's dealing starts at another node: every node hosted rooms.
  for (ServerProcess& node : nodes) EXPECT_TRUE(node.HasLineContaining("joined (")) << "node on port " << node.port;
}

}  // namespace
}  // namespace coil::test
