#include "match/bet_prizes.h"
#include "engine/ui/text.h"
#include "match/ui_manager.h"
#include "match_fixture.h"

namespace coil::test {

class MatchGameOver : public MatchFixture {};

// Pieces start on the given squares and roll the given faces in turn order (layout 0).
TEST_F(MatchGameOver, OfflineRankingRules) {
  struct Case {
    const char* name;
    int players;
    std::vector<int> squares;
    std::vector<double> faces;
    std::vector<int> ranking;
    int finishers;  // the ranked players who reached square 100
  };
  const Case cases[] = {
      {"2 players: the human finishes", 2, {95, 1}, {4}, {0, 1}, 1},
      {"2 players: the other finishes", 2, {1, 95}, {0, 4}, {1, 0}, 1},
      {"3 players: two others finish, human last", 3, {1, 95, 95}, {0, 4, 4}, {1, 2, 0}, 2},
      {"3 players: one other, then the human", 3, {95, 95, 1}, {5, 4, 0, 4}, {1, 0, 2}, 2},
      // The human's finish ends the match; the others follow in the order of their indexes.
      {"4 players: the human first, the rest completed", 4, {95, 1, 1, 1}, {4}, {0, 1, 2, 3}, 1},
      {"4 players: three others finish, human last", 4, {1, 95, 95, 95}, {0, 4, 4, 4}, {1, 2, 3, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    LaunchLayout({.players = c.players, .playerAuto = true}, 0);
    WaitForTurn(0);
    for (int i = 0; i < c.players; ++i) PlaceAt(i, c.squares[i]);
    Faces(c.faces);
    ASSERT_TRUE(RunToGameOver(60 * 120));
    EXPECT_EQ(Manager()->playerRanking, c.ranking);
    EXPECT_TRUE(app->Instance<UIManager>()->resultsShown());
    for (int rank = 0; rank < c.finishers; ++rank) {
      int player = c.ranking[rank];
      if (player != 0) {
        EXPECT_EQ(Dice(player).rankText->text, RankLabel(rank + 1));
      }
    }
    // Game over stops the loop: nobody rolls again.
    runner->AdvanceSeconds(6);
    EXPECT_FALSE(Manager()->isRolling);
  }
}

// The match before ended on the human's finish with the turn passed on to Player_2.
TEST_F(MatchGameOver, ARestartAfterTheHumansFinishBeginsWithTheHumansTurn) {
  LaunchLayout({.players = 4}, 0);
  WaitForTurn(0);
  PlaceAt(0, 95);
  HumanRolls(4);
  ASSERT_TRUE(Manager()->isGameOver);
  app->TapObject("RestartButton");
  ASSERT_TRUE(Step([&] { return Manager() && !Manager()->isGameOver && Piece(0).Square() == 1; }));
  // Long enough for any bot to have rolled, short of the human's countdown running out.
  runner->AdvanceSeconds(3);
  EXPECT_EQ(Turn(), 0);
  for (int bot = 1; bot < 4; ++bot) EXPECT_EQ(Piece(bot).Square(), 1) << "Player_" << bot + 1 << " moved first";
  EXPECT_TRUE(Piece(0).isPlayer);
  HumanRolls(2);
  EXPECT_EQ(Piece(0).Square(), 4);
  EXPECT_EQ(Turn(), 1);
}

TEST_F(MatchGameOver, RanksBeyondThirdReadFourth) {
  EXPECT_EQ(RankLabel(1), "1st");
  EXPECT_EQ(RankLabel(2), "2nd");
  EXPECT_EQ(RankLabel(3), "3rd");
  EXPECT_EQ(RankLabel(4), "4th");
  EXPECT_EQ(RankLabel(7), "4th");
}

}  // namespace coil::test
