/*
 * Checks the content the scenes are built from: board geometry and hazard tables as plain data,
 * then the main menu and the match scene as loaded by a headless app. The table tests compare
 * layouts against each other, so that hazards do not clash with ladders, snakes or one another.
 * The scene tests start the app, advance frames and then look at the managers, pieces and dice
 * that the running match depends on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "backends/headless/headless_runner.h"
#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "powerups/board_mode.h"
#include "scenes/art_ids.h"
#include "rules/cobra_strike.h"
#include "scenes/board_geometry.h"
#include "scenes/hazard_layouts.h"
#include "scenes/match_launch.h"
#include "scenes/scenes.h"

namespace coil {
namespace {

TEST(SceneBoard, HundredWaypointsSnakeAcrossTheBoardAtZZero) {
  std::vector<Vec3> points = BoardWaypoints();
  ASSERT_EQ(points.size(), 100u);
  std::set<std::pair<float, float>> distinct;
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].z, 0.0f);
    EXPECT_LE(std::abs(points[i].x), 2.7f);
    // Exact coordinates are kept as pairs, so two waypoints on the same spot would leave fewer
    // than 100 entries.
    distinct.insert({points[i].x, points[i].y});
    if (i == 0) continue;
    float step = (points[i] - points[i - 1]).Magnitude();
    // A diagonal step or a jump to the far side at the end of a row would be longer than one
    // square and fail here.
    EXPECT_NEAR(step, SQUARE_SPACING, 1e-5) << "waypoint " << i;
  }
  EXPECT_EQ(distinct.size(), 100u);
  EXPECT_LT(points[0].y, points[99].y);  // square 1 at the bottom
  EXPECT_EQ(points[9].x, points[10].x);  // rows turn back at the edge
  // One normal step at speed 1 lasts 0.3 to 0.5 s.
  EXPECT_GE(SQUARE_SPACING / 1.0f, 0.3f);
  EXPECT_LE(SQUARE_SPACING / 1.0f, 0.5f);
}

TEST(SceneBoard, CobraSquaresAvoidEveryLaddersFoot) {
  for (int layout = 0; layout < 3; ++layout) {
    for (int square : COBRA_SQUARES[layout]) {
      // Each cobra square is held against the ladders of all three layouts, not only its own, so
      // it stays valid whichever ladders it is combined with.
      for (int other = 0; other < 3; ++other) EXPECT_FALSE(LaddersOfLayout(other).contains(square)) << square;
      EXPECT_GT(square, 1);
      EXPECT_LT(square, 100);
    }
  }
}

// No piece stands within reach of two cobras, so one strike never sends a piece home twice.
TEST(SceneBoard, CobrasOfALayoutAreDistinctAndOutOfEachOthersReach) {
  for (int layout = 0; layout < 3; ++layout) {
    for (int a = 0; a < 3; ++a) {
      for (int b = a + 1; b < 3; ++b) {
        // The gap has to be greater than twice the reach, not equal to it. With a reach of 2,
        // cobras on 47 and 51 would both reach a piece on 49.
        EXPECT_GT(std::abs(COBRA_SQUARES[layout][a] - COBRA_SQUARES[layout][b]), 2 * COBRA_REACH) << layout;
      }
    }
  }
}

TEST(SceneBoard, PuddlesNeverLieOnALaddersOrSnakesEndNorOnTheFirstOrLastSquare) {
  for (int layout = 0; layout < 3; ++layout) {
    std::set<int> ends;
    for (const auto* table : {&LaddersOfLayout(layout), &SnakesOfLayout(layout)}) {
      // Both ends count: a puddle may lie neither where a ladder or snake begins nor where it lets
      // the piece off.
      for (auto [from, to] : *table) ends.insert({from, to});
    }
    for (int p = 0; p < 3; ++p) {
      const std::vector<int>& squares = PUDDLE_SQUARES[layout][p];
      EXPECT_FALSE(squares.empty());
      // A set drops repeats, so equal sizes mean that no square is listed twice.
      EXPECT_EQ(std::set<int>(squares.begin(), squares.end()).size(), squares.size());
      for (int square : squares) {
        SCOPED_TRACE(testing::Message() << "layout " << layout << " puddles " << p << ": " << square);
        EXPECT_FALSE(ends.contains(square));
        EXPECT_GT(square, 1);
        EXPECT_LT(square, 100);
      }
    }
  }
}

class SceneLoad : public ::testing::Test {
 protected:
  App app;
  // Refers to the app, so it is declared after it and destroyed before it.
  HeadlessRunner runner{app};
};

TEST_F(SceneLoad, MainMenuHoldsThePersistentManagers) {
  StartApp(app);
  EXPECT_EQ(app.world().activeSceneBuildIndex(), 0);
  EXPECT_EQ(app.world().activeSceneName(), "MainMenu");
  runner.Step();
  ASSERT_NE(app.Instance<GameManager>(), nullptr);
  ASSERT_NE(app.Instance<SoundManager>(), nullptr);
  EXPECT_GE(app.Instance<GameManager>()->avatars.size(), 8u);
  EXPECT_TRUE(app.screen().keepAwake);
}

TEST_F(SceneLoad, MainSceneIsWiredForFourPlayers) {
  StartApp(app);
  runner.Step();
  LaunchMatch(app, {.players = 4});
  // The launch is followed by frames before anything is looked up, since the checks below need the
  // match scene to be the active one.
  runner.Step(2);
  EXPECT_EQ(app.world().activeSceneBuildIndex(), 1);
  ManagerOfGame* manager = app.Instance<ManagerOfGame>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->ladders.size(), 3u);
  EXPECT_EQ(manager->snakes.size(), 3u);
  EXPECT_EQ(manager->cobraSnakes.size(), 3u);
  BoardMode* board = app.Instance<BoardMode>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->allPuddles.size(), 3u);
  EXPECT_EQ(board->rowPoints.size(), 8u);
  EXPECT_EQ(board->columnPoints.size(), 10u);
  ASSERT_NE(board->rowSnake, nullptr);
  EXPECT_TRUE(board->rowSnake->CompareTag("Rattle"));
  EXPECT_TRUE(board->columnSnake->CompareTag("Rattle"));
  EXPECT_GT(board->rattleSpeed, 0.0f);
  // A sweep starts off the board and, after its run, has crossed all of it.
  float edge = BOARD_SIZE / 2;
  for (GameObject* point : board->rowPoints) {
    EXPECT_LT(point->transform().position().x, -edge);
    // The row snake moves along x from its point, so start plus run has to lie beyond the right
    // edge; a shorter run would leave squares it never crosses. The columns below are checked the
    // same way along y, around the board's centre.
    EXPECT_GT(point->transform().position().x + BoardMode::ROW_RUN, edge);
  }
  for (GameObject* point : board->columnPoints) {
    EXPECT_LT(point->transform().position().y, BOARD_CENTER_Y - edge);
    EXPECT_GT(point->transform().position().y + BoardMode::COLUMN_DONE, BOARD_CENTER_Y + edge);
  }
  // Gathering the sprites in a set shows that the six faces use six different pictures.
  std::set<std::string> faces(manager->diceSprites.begin(), manager->diceSprites.end());
  EXPECT_EQ(faces.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    PlayerMovement* piece = manager->dicePlayers[i];
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->playerId, i);
    EXPECT_EQ(piece->transform().position(), piece->boardWayPoints[0]);
    DiceController* dice = manager->DiceAtSeat(i);
    ASSERT_NE(dice, nullptr);
    // Piece and dice have to share a seat, or a roll would move another player's piece.
    EXPECT_EQ(dice->playerMovement, piece);
    ASSERT_NE(dice->diceAnim, nullptr);
  }
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(manager->playerColors[a], manager->playerColors[b]);
  }
  // The dice clip lasts about 0.6 s and ends in the dice result.
  Animator& dice = *manager->DiceAtSeat(1)->diceAnim;
  int results = 0;
  dice.Event("DiceResult").Add([&](int argument) {
    EXPECT_EQ(argument, 0);
    ++results;
  });
  dice.SetTrigger("Dice");
  // The clip's end is pinned between 0.55 and 0.65 seconds: no result before the first mark, at
  // least one by the second.
  runner.AdvanceSeconds(0.55);
  EXPECT_EQ(results, 0);
  runner.AdvanceSeconds(0.1);
  EXPECT_GE(results, 1);
}

}  // namespace
}  // namespace coil
