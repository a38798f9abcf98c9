// Seeded matches whose phones lose their network at random frames and take their kept seats up
// again: each once ended with the phones disagreeing (a turn handed on before a phone back from
// a drop had seen the move end skipped that move's end on it; a die still tumbling on a phone
// behind set the steps again under the walk begun; the turn handed on put a piece a cobra had
// since sent home back on the mover's square; a finish told before the piece had stopped
// there left its walk, and the attack waiting on it, unended). Every phone now agrees to the end.
#include <gtest/gtest.h>

#include <sstream>

#include "app/headless_online_sim.h"
#include "match/boards.h"

namespace coil::test {
namespace {

struct DropCase {
  int phones;
  Boards board;
  std::uint64_t seed;
};

class DropSeeds : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropSeeds, EveryPhoneAgreesToTheEnd) {
  const DropCase c = GetParam();
  OnlineSimOptions options;
  options.phones = c.phones;
  options.board = c.board;
  options.seed = c.seed;
  options.dropRate = 0.0003;  // the rate the seeds failed at
  options.progress = false;
  std::ostringstream out, err;
  EXPECT_EQ(RunOnlineSim(options, out, err), 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("\"drops\":"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, DropSeeds,
                         ::testing::Values(DropCase{2, Boards::Classic, 46}, DropCase{3, Boards::Classic, 33},
                                           DropCase{4, Boards::Classic, 18}, DropCase{3, Boards::Rainforest, 64},
                                           DropCase{2, Boards::Rattlesnake, 78}, DropCase{3, Boards::Cobra, 85},
                                           DropCase{3, Boards::Cobra, 49}, DropCase{3, Boards::Cobra, 33}),
                         [](const auto& info) {
                           return std::to_string(info.param.phones) + BoardName(info.param.board) +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace coil::test
