/*
 * Draws launched matches into an off-screen canvas and judges the board's hazards by the pixels
 * around chosen squares. The random draws behind a layout are scripted before Launch, so the tests
 * know which squares to probe; Draw then paints the world, and the pixel helpers read whatever was
 * painted last. Puddles and cobras are found by counting pixels of their colour, rattlesnakes by
 * comparing pixels copied before and after the snake appears. Because a new Draw replaces the
 * picture, a "before" value has to be read out ahead of it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/headless_match.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"

namespace coil {
namespace {

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("COILRUSH_SOURCE_DIR");
  return dir ? dir : COILRUSH_ASSET_DIR "/..";
}

// Pixels within `half` of a scene point that pass `test`.
int Count(const SurfaceCanvas& canvas, Vec3 at, int half, const std::function<bool(Color)>& test) {
  // The box has 2 * half + 1 pixels a side, so half 6 looks at 169 pixels and half 8 at 289; the
  // thresholds in the tests are shares of those totals.
  Vec2 centre = canvas.view().ToPixel(at.XY());
  int hits = 0;
  for (int dy = -half; dy <= half; ++dy) {
    for (int dx = -half; dx <= half; ++dx) {
      hits += test(canvas.PixelAt(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy));
    }
  }
  return hits;
}

// Blue must lead red by a clear margin, so white and grey pixels, whose channels are equal, do not
// count.
bool Blue(Color c) { return c.b > c.r + 0.25f && c.b > c.g; }        // the puddles' water
bool Leafy(Color c) { return c.g > c.r + 0.1f && c.g > c.b + 0.25f; }  // the cobras' green

class HazardShot : public ::testing::Test {
 protected:
  // Squares are numbered from 1 as on the board, while the way points are indexed from 0: square
  // 47 is entry 46.
  Vec3 SquareAt(int square) { return Match().dicePlayers[0]->boardWayPoints[square - 1]; }
  ManagerOfGame& Match() { return *phone_.app().Instance<ManagerOfGame>(); }
  BoardMode& Board() { return *phone_.app().Instance<BoardMode>(); }
  void Draw() { canvas_.Draw(phone_.app().world()); }

  // Members are built in this order and destroyed in reverse, so SDL is up before the canvas
  // exists and outlives it.
  SdlLibrary sdl_{{false, false}};
  HeadlessMatch phone_{3};
  SurfaceCanvas canvas_{540, 960, SourceDir() / "assets"};
};

TEST_F(HazardShot, PuddlesShowOnTheirSquaresOfTheRainforest) {
  phone_.app().random().Script("layout", {2});
  phone_.app().random().Script("puddle", {0});  // 10 to 12, 43, 44, 86 to 88
  phone_.Launch({.players = 2, .board = Boards::Rainforest});
  Draw();
  for (int square : {11, 43, 87}) EXPECT_GT(Count(canvas_, SquareAt(square), 6, Blue), 60) << square;
  // Dry squares are the control: without them a board that was blue all over would pass.
  for (int square : {14, 50, 90}) EXPECT_LT(Count(canvas_, SquareAt(square), 6, Blue), 5) << square;
}

TEST_F(HazardShot, CobrasShowOnTheirSquaresAndLungeWhenTheyStrike) {
  phone_.app().random().Script("layout", {0});  // cobras on 47, 66 and 93
  phone_.Launch({.players = 2, .board = Boards::Cobra});
  Draw();
  for (int square : {47, 66, 93}) EXPECT_GT(Count(canvas_, SquareAt(square), 8, Leafy), 40) << square;
  EXPECT_LT(Count(canvas_, SquareAt(55), 8, Leafy), 5);
  // A piece two squares ahead of 47: the cobra lunges over 48 to reach it.
  PlayerMovement& piece = *Match().dicePlayers[1];
  // Index 48 is square 49. The piece is placed by hand, so its index and its position must be set
  // together to agree.
  piece.currentBoardIndex = 48;
  piece.transform().SetPosition(SquareAt(49));
  // Counted from the picture drawn before the piece was moved, so it holds whatever green square
  // 48 shows with the cobra at rest.
  const int before = Count(canvas_, SquareAt(48), 10, Leafy);
  Board().EnableCobraSnakes();
  phone_.runner().AdvanceSeconds(0.35);
  Draw();
  EXPECT_GT(Count(canvas_, SquareAt(48), 10, Leafy), before + 20);
}

TEST_F(HazardShot, RattlesnakesShowWhileTheySweep) {
  phone_.app().random().Script("layout", {0});
  phone_.Launch({.players = 2, .board = Boards::Rattlesnake});
  Draw();
  Vec3 rowSpot = SquareAt(25);  // row 3, crossed a second and a half into the sweep
  // Copies a block of 41 by 17 pixels, 697 in all, row by row. Two copies taken at the same point
  // therefore match entry for entry.
  auto drawnBefore = [&](Vec3 at) {
    std::vector<Color> pixels;
    Vec2 centre = canvas_.view().ToPixel(at.XY());
    for (int dy = -8; dy <= 8; ++dy) {
      for (int dx = -20; dx <= 20; ++dx) {
        pixels.push_back(canvas_.PixelAt(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy));
      }
    }
    return pixels;
  };
  std::vector<Color> before = drawnBefore(rowSpot);
  Board().StartRattleSweep(0, 9);
  // Waits until the snake's centre is within 0.05 units of the square, about 5 pixels on this
  // canvas. If it never gets there the test stops, as the comparison below would mean nothing.
  ASSERT_TRUE(phone_.runner().RunUntil(
      [&] { return std::abs(Board().rowSnake->transform().position().x - rowSpot.x) < 0.05f; }, 600));
  Draw();
  std::vector<Color> during = drawnBefore(rowSpot);
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    Color a = before[i], b = during[i];
    // The comparison is evaluated before the +=, so a pixel adds 1 when its three channel
    // differences sum to more than 0.2, and 0 otherwise.
    changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.2f;
  }
  EXPECT_GT(changed, static_cast<int>(before.size()) / 4) << "the row snake is drawn over its row";
}

// A snake sliding on over the board's edge shows only over the board: none of it is drawn on
// the margin beside the board, where the panels and the coin bar are.
TEST_F(HazardShot, ARattlesnakeShowsOnlyOverTheBoard) {
  phone_.app().random().Script("layout", {0});
  phone_.Launch({.players = 2, .board = Boards::Rattlesnake});
  Draw();
  const Vec3 firstSquare = SquareAt(21);  // the row's left end
  // The margin point lies 45 pixels left of the square's centre, and the 13 by 13 block around it
  // covers 39 to 51 pixels left.
  const Vec3 margin{firstSquare.x - 0.45f, firstSquare.y, 0};
  auto pixelsAt = [&](Vec3 at) {
    std::vector<Color> pixels;
    Vec2 centre = canvas_.view().ToPixel(at.XY());
    for (int dy = -6; dy <= 6; ++dy) {
      for (int dx = -6; dx <= 6; ++dx) {
        pixels.push_back(canvas_.PixelAt(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy));
      }
    }
    return pixels;
  };
  auto changedBetween = [](const std::vector<Color>& a, const std::vector<Color>& b) {
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      changed += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 0.2f;
    }
    return changed;
  };
  const std::vector<Color> marginBefore = pixelsAt(margin), squareBefore = pixelsAt(firstSquare);
  // Half on the board, half off it.
  GameObject& snake = *Board().rowSnake;
  // The snake is switched on and placed by hand with no sweep started and no step run, so it is
  // the one thing that differs between the two pictures. That is why the margin can be held to
  // exactly 0 changed pixels.
  snake.SetActive(true);
  snake.transform().SetPosition({firstSquare.x - 0.2f, firstSquare.y, 0});
  Draw();
  EXPECT_EQ(changedBetween(marginBefore, pixelsAt(margin)), 0) << "nothing beside the board";
  EXPECT_GT(changedBetween(squareBefore, pixelsAt(firstSquare)), 20) << "the part over the board shows";
}

}  // namespace
}  // namespace coil
