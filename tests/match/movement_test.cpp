/*
 * Puts pieces on chosen squares, rolls scripted faces and checks where they end up and how they
 * look there. The cases cover the exact finish, the ladders, snakes and cobras of the boards,
 * pieces sharing a square, and a finished player dropping out of the turns. Faces have to be
 * scripted in turn order, because the seats draw from one shared queue.
 */
#include <map>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "match_fixture.h"
#include "scenes/shared_square_look.h"
#include "powerups/board_mode.h"

namespace coil::test {

class MatchMovement : public MatchFixture {};

TEST_F(MatchMovement, MoveMustEndExactlyOnTheLastSquare) {
  struct Case {
    int from, faceIndex, to;
    bool gameOver;
  };
  // Index 4 is five pips, so 95 ends on 100 and wins; index 5 would reach 101, so the piece stays
  // on 95.
  for (Case c : {Case{95, 4, 100, true}, Case{95, 5, 95, false}, Case{99, 1, 99, false}, Case{94, 5, 100, true}}) {
    SCOPED_TRACE(testing::Message() << c.from << " + " << c.faceIndex + 1);
    app.reset();
    LaunchLayout({.players = 2}, 0);
    WaitForTurn(0);
    PlaceAt(0, c.from);
    HumanRolls(c.faceIndex);
    EXPECT_EQ(Piece(0).Square(), c.to);
    EXPECT_EQ(Manager()->isGameOver, c.gameOver);
    EXPECT_EQ(app->log().Contains("NotPossible"), !c.gameOver);
  }
}

// Every ladder and snake of each layout, reached by a roll that ends on its square.
TEST_F(MatchMovement, EachLayoutCarriesPiecesAlongItsLaddersAndSnakes) {
  // Each pair is the square a roll ends on and the square the piece is then carried to: a higher
  // target is a ladder, a lower one a snake.
  const std::map<int, int> expected[3] = {
      {{42, 61}, {38, 86}, {5, 15}, {28, 34}, {48, 72}, {98, 58}, {18, 2}, {29, 10}, {46, 35}, {75, 54}, {89, 73},
       {70, 50}, {94, 74}},
      {{60, 79}, {36, 88}, {12, 33}, {3, 17}, {38, 42}, {99, 43}, {41, 22}, {26, 5}, {68, 48}, {95, 85}, {19, 2},
       {71, 51}, {91, 72}},
      {{34, 84}, {38, 57}, {5, 17}, {51, 72}, {32, 50}, {97, 58}, {35, 15}, {95, 74}, {28, 9}, {67, 55}, {41, 21},
       {19, 2}, {45, 37}},
  };
  for (int layout = 0; layout < 3; ++layout) {
    app.reset();
    LaunchLayout({.players = 2, .playerAuto = true}, layout);
    EXPECT_EQ(Manager()->randomBoard, layout);
    EXPECT_TRUE(Manager()->ladders[layout]->activeSelf());
    EXPECT_TRUE(Manager()->snakes[layout]->activeSelf());
    EXPECT_FALSE(Manager()->cobraSnakes[layout]->activeSelf());
    for (auto [from, to] : expected[layout]) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << ": " << from << " -> " << to);
      // The start can't lie before square 1. For square 42 the piece starts on 36 and rolls six;
      // for square 5 it starts on 1 and rolls four.
      int pips = std::min(6, from - 1);
      WaitForTurn(0);
      PlaceAt(0, from - pips);
      // Sends the other piece back to the start each round; its scripted single pip would
      // otherwise add up and carry it along the board.
      PlaceAt(1, 1);
      Faces({static_cast<double>(pips - 1), 0});
      ASSERT_TRUE(Step([&] { return Turn() == 1; }));
      EXPECT_EQ(Piece(0).Square(), to);
      // The exact position shows that the drawn piece and its board index agree after the slide.
      EXPECT_EQ(Piece(0).transform().position(), Piece(0).boardWayPoints[to - 1]);
    }
  }
}

TEST_F(MatchMovement, CobraBoardHasNoSnakesAndItsCobrasSendPiecesHome) {
  LaunchLayout({.players = 2, .board = Boards::Cobra, .playerAuto = true}, 0);
  EXPECT_TRUE(Manager()->cobraSnakes[0]->activeSelf());
  EXPECT_FALSE(Manager()->snakes[0]->activeSelf());
  auto& board = *app->Instance<BoardMode>();
  ASSERT_EQ(board.allCobras.size(), 3u);
  // The cobra board keeps the ladders of its layout, and each cobra square leads to square 1 in
  // place of the snakes.
  std::map<int, int> expected = LaddersOfLayout(0);
  for (int square : {47, 66, 93}) expected[square] = 1;
  EXPECT_EQ(Piece(0).specialPos, expected);

  WaitForTurn(0);
  PlaceAt(0, 44);
  // Three pips from 44 end on the cobra at 47; the second face is there for the other player.
  Faces({2, 0});
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  EXPECT_EQ(Piece(0).Square(), 1);
  EXPECT_FALSE(Piece(0).isCobraIndex);
}

TEST_F(MatchMovement, PiecesSharingASquareSitSideBySide) {
  LaunchLayout({.players = 2}, 0);
  WaitForTurn(0);
  PlaceAt(0, 14);
  PlaceAt(1, 17);
  // Three pips take the human from 14 to 17, where the other piece already stands.
  HumanRolls(2);
  runner->Step();
  // Offset and scale are read from the piece's first child, relative to the piece itself.
  auto picture = [&](int i) { return Piece(i).transform().GetChild(0); };
  const float shared = PlayerMovement::PICTURE_SCALE * SharedSquareLook::SHARED_SCALE;
  ASSERT_EQ(Piece(0).Square(), 17);
  EXPECT_FLOAT_EQ(picture(0)->localPosition.x, -0.1f);
  EXPECT_FLOAT_EQ(picture(1)->localPosition.x, 0.1f);
  EXPECT_FLOAT_EQ(picture(0)->localScale.x, shared);
  EXPECT_FLOAT_EQ(picture(1)->localScale.x, shared);

  // The one left behind stands alone again: full size, in the middle.
  Faces({0});
  // The other player's one pip leads to 18, where this layout has a snake to 2, so the check below
  // asks just that it left 17.
  ASSERT_TRUE(Step([&] { return Turn() == 0 && Idle(); }));
  EXPECT_NE(Piece(1).Square(), 17);
  EXPECT_FLOAT_EQ(picture(0)->localPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(picture(0)->localScale.x, PlayerMovement::PICTURE_SCALE);
  EXPECT_FLOAT_EQ(picture(1)->localPosition.x, 0.0f);
}

TEST_F(MatchMovement, FourPiecesOnOneSquareSpreadInSlotOrder) {
  LaunchLayout({.players = 4}, 0);
  WaitForTurn(0);
  PlaceAt(0, 20);
  for (int i = 1; i < 4; ++i) PlaceAt(i, 23);
  // Three pips from 20 bring the human to 23 last, yet it has to take the first slot: the order
  // follows the player index, not the arrival.
  HumanRolls(2);
  runner->Step();
  // Two by two, in player order: none covers another.
  const Vec2 slots[4] = {{-0.1f, 0.09f}, {0.1f, 0.09f}, {-0.1f, -0.09f}, {0.1f, -0.09f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(Piece(i).transform().GetChild(0)->localPosition.x, slots[i].x) << i;
    EXPECT_FLOAT_EQ(Piece(i).transform().GetChild(0)->localPosition.y, slots[i].y) << i;
  }
}

TEST_F(MatchMovement, FinishedPlayerLeavesTheRotation) {
  LaunchLayout({.players = 3, .playerAuto = true}, 0);
  WaitForTurn(0);
  PlaceAt(1, 95);
  // The human rolls a one first, then player 1 rolls the five that takes it from 95 to 100.
  Faces({0, 4});
  ASSERT_TRUE(Step([&] { return Piece(1).isReachedEnd; }));
  EXPECT_EQ(Dice(1).rankText->text, "1st");
  EXPECT_TRUE(Dice(1).hasLeft);
  EXPECT_TRUE(Dice(1).leftPanel->activeSelf());
  EXPECT_FALSE(Piece(1).gameObject().activeSelf());
  EXPECT_EQ(Manager()->playerRanking, std::vector<int>{1});
  std::vector<int> turns;
  ASSERT_TRUE(Step([&] {
    // Notes a turn just when it differs from the last one noted, so the many frames of one turn
    // count once.
    if (turns.empty() || turns.back() != Turn()) turns.push_back(Turn());
    return turns.size() >= 7;
  }));
  EXPECT_EQ(turns, (std::vector<int>{2, 0, 2, 0, 2, 0, 2}));
  EXPECT_TRUE(app->log().Contains("stuck in loop"));
  // Two of the three players are still unranked, so the match goes on.
  EXPECT_FALSE(Manager()->isGameOver);
}

}  // namespace coil::test
