// Whole seeded matches of two to four phones on every board, with power-ups in use: every phone
// agrees on the shared state after every turn, and all end on the same ranking.
#include "online_fixture.h"
#include "powerups/board_mode.h"

namespace coil::test {
namespace {

struct Case {
  int players;
  Boards board;
  std::uint64_t seed;
  std::vector<int> powerups = {};  // empty: by the seed's parity
};

class MatchAgreement : public OnlineFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(MatchAgreement, EveryPhoneAgreesAfterEveryTurnAndOnTheEnd) {
  const Case c = GetParam();
  OnlineMatchSetup setup;
  setup.players = c.players;
  setup.board = c.board;
  setup.seed = c.seed;
  setup.powerups = {1, 2, 3};
  if (c.seed % 2 == 0) setup.powerups = {4, 5, 3};
  if (!c.powerups.empty()) setup.powerups = c.powerups;
  Begin(setup);
  bool ended = match->RunToEnd(OnlineMatch::STUCK_FRAMES);
  if (match->divergence()) Describe(*match->divergence());
  ASSERT_TRUE(ended) << "the match did not end within ten hours of play";
  EXPECT_GT(match->turnsCompared(), 10u);
  int powerupsUsed = 0;
  for (std::size_t i = 0; i < match->size(); ++i) {
    EXPECT_TRUE(Manager(i).isGameOver) << "phone " << i + 1;
    EXPECT_EQ(Manager(i).playerRanking, Manager(0).playerRanking) << "phone " << i + 1;
    powerupsUsed += EventsStartingWith(i, "design:powerup_used:");
  }
  EXPECT_GT(powerupsUsed, 0) << "no player used a power-up";
  if (c.board == Boards::Cobra || c.board == Boards::Rattlesnake) {
    EXPECT_TRUE(AppOf(0).Instance<BoardMode>()->IsAbove2ndRow()) << "the hazards never began";
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::uint64_t seed = 11;
  for (int players : {2, 3, 4}) {
    for (Boards board : {Boards::Classic, Boards::Cobra, Boards::Rattlesnake, Boards::Rainforest}) {
      cases.push_back({players, board, seed++});
    }
  }
  // Four phones on the Cobra board playing on past an hour (222,218 frames with the test
  // server's room seed), which once counted as stuck.
  cases.push_back({4, Boards::Cobra, 6, {1, 2, 3}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, MatchAgreement, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::to_string(info.param.players) + "Players" + BoardName(info.param.board) + "Seed" +
         std::to_string(info.param.seed);
});

}  // namespace
}  // namespace coil::test
