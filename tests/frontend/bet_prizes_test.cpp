/*
 * Checks the prize for each rank against a table of player counts and bets, and the label shown
 * for a rank.
 */
#include <gtest/gtest.h>

#include <vector>

#include "match/bet_prizes.h"

namespace coil {
namespace {

TEST(BetPrizes, PayTheWinnerThePotLessHalfABetForTheRunnerUp) {
  struct Case {
    int players;
    int bet;
    bool othersLeft;
    std::vector<int> prizes;  // by rank
  };
  // With 3 players betting 500 the pot is 1500: the runner-up gets 250 and the winner 1250. If the
  // others left, the half bet is still held back from the winner but paid to nobody. With two
  // players the winner takes the whole pot.
  const std::vector<Case> cases = {
      {3, 500, false, {1250, 250, 0}},
      {4, 500, false, {1750, 250, 0, 0}},
      {4, 500, true, {1750, 0, 0, 0}},
      {2, 100, false, {200, 0}},
      {3, 100, false, {250, 50, 0}},
      {4, 0, false, {0, 0, 0, 0}},
      {3, 1500, false, {3750, 750, 0}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.prizes.size(); ++i) {
      int rank = static_cast<int>(i) + 1;
      EXPECT_EQ(PrizeForRank(rank, c.players, c.bet, c.othersLeft), c.prizes[i])
          << c.players << " players, bet " << c.bet << ", rank " << rank << (c.othersLeft ? ", LEFT" : "");
    }
    // FirstPrize takes no othersLeft, as the winner's prize is the same either way.
    EXPECT_EQ(FirstPrize(c.bet, c.players), c.prizes[0]);
  }
}

TEST(BetPrizes, RanksBeyondTheThirdAreAllFourth) {
  const std::vector<const char*> labels = {"1st", "2nd", "3rd", "4th", "4th"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(RankLabel(static_cast<int>(i) + 1), labels[i]);
}

}  // namespace
}  // namespace coil
