/*
 * Puts small hand-made objects into a world, paints them and compares single pixels with the
 * expected colour. Tests build objects through the fixture, call Draw, and read the returned
 * canvas; that reference stays in use after later Draw calls, which repaint the same canvas, so a
 * change to an object shows only once Draw has run again. The view is 5.4 by 9.6 scene units with
 * its origin in the middle and y pointing up. Two tests go beyond the fixture's canvas to other
 * window sizes, and the last compares fingerprints of the draw list without painting.
 */
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace coil {
namespace {

constexpr Color RED = Color::Hex(0xff0000);
constexpr Color BLUE = Color::Hex(0x0000ff);
constexpr Color GREEN = Color::Hex(0x00ff00);

TEST_F(CanvasTest, PicturesLandWhereTheirObjectsAre) {
  WriteSvg("blob", "<rect width='100' height='100' fill='#ff0000'/>");
  // A picture 0.6 wide reaches 0.3 from its centre, so the probe at 0.25 is still red and the one
  // at 0.4 is background.
  Object("a", {-1.5f, 2, 0}, {0.6f, 0.6f}).AddComponent<SpriteRenderer>().sprite = "blob";
  auto& canvas = Draw();
  EXPECT_COLOR(canvas.PixelAtScene({-1.5f, 2}), RED);
  EXPECT_COLOR(canvas.PixelAtScene({-1.5f + 0.25f, 2 - 0.25f}), RED);
  EXPECT_COLOR(canvas.PixelAtScene({-1.5f + 0.4f, 2}), ScenePainter::BACKGROUND);
  // 100 pixels per unit, y up: scene (-1.5, 2) is pixel (120, 280).
  EXPECT_COLOR(canvas.PixelAt(120, 280), RED);
}

TEST_F(CanvasTest, TintMultipliesThePicture) {
  WriteSvg("white", "<rect width='100' height='100' fill='#ffffff'/>");
  auto& sprite = Object("a", {0, 0, 0}, {1, 1}).AddComponent<SpriteRenderer>();
  sprite.sprite = "white";
  // White times the tint is the tint itself, so the result must be pure green.
  sprite.color = GREEN;
  EXPECT_COLOR(Draw().PixelAtScene({0, 0}), GREEN);
}

TEST_F(CanvasTest, MirroringSwapsTheHalves) {
  WriteSvg("halves", "<rect width='50' height='100' fill='#ff0000'/><rect x='50' width='50' height='100' fill='#0000ff'/>");
  auto& sprite = Object("a", {0, 0, 0}, {2, 2}).AddComponent<SpriteRenderer>();
  sprite.sprite = "halves";
  auto& canvas = Draw();
  EXPECT_COLOR(canvas.PixelAtScene({-0.5f, 0}), RED);
  // The object stays where it is; only its halves trade places, so the same two points are read
  // again with their colours swapped.
  sprite.flipX = true;
  Draw();
  EXPECT_COLOR(canvas.PixelAtScene({-0.5f, 0}), BLUE);
  EXPECT_COLOR(canvas.PixelAtScene({0.5f, 0}), RED);
}

TEST_F(CanvasTest, AMissingPictureIsAPlainRectangleLoggedOnce) {
  auto& image = Object("a", {1, -1, 0}, {1, 1}).AddComponent<Image>();
  image.sprite = "nowhere/to_be_found";
  image.color = BLUE;
  // Drawn twice on purpose: the single log line expected below shows that the second frame does
  // not report the picture again. The rectangle takes the image's own colour.
  Draw();
  auto& canvas = Draw();
  EXPECT_COLOR(canvas.PixelAtScene({1, -1}), BLUE);
  EXPECT_EQ(LinesWith(app_.log(), "Missing picture 'nowhere/to_be_found'"), 1u);
}

TEST_F(CanvasTest, LaterAndHigherOrderedGraphicsDrawOnTop) {
  auto& under = Object("under", {0, 0, 0}, {2, 2}).AddComponent<Image>();
  under.color = RED;
  // The red image is made first but has the higher order, 5 against 1, so seeing red shows that
  // sortingOrder outweighs the order of creation. Raising blue to 9 then reverses it.
  under.sortingOrder = 5;
  auto& over = Object("over", {0, 0, 0}, {1, 1}).AddComponent<Image>();
  over.color = BLUE;
  over.sortingOrder = 1;
  auto& canvas = Draw();
  EXPECT_COLOR(canvas.PixelAtScene({0, 0}), RED);
  over.sortingOrder = 9;
  Draw();
  EXPECT_COLOR(canvas.PixelAtScene({0, 0}), BLUE);
}

TEST_F(CanvasTest, ButtonsShowTheirDisabledColourWhenNotInteractable) {
  GameObject& object = Object("button", {0, 0, 0}, {2, 1});
  // With a white image the expected grey is the same whether the disabled colour multiplies the
  // image's colour or replaces it.
  object.AddComponent<Image>().color = Color::White();
  auto& button = object.AddComponent<Button>();
  button.disabledColor = Color::Hex(0x808080);
  auto& canvas = Draw();
  EXPECT_COLOR(canvas.PixelAtScene({0, 0}), Color::White());
  button.interactable = false;
  Draw();
  EXPECT_COLOR(canvas.PixelAtScene({0, 0}), Color::Hex(0x808080));
}

// One way of partly filling an image, with a probe on either side of the edge where the fill
// stops.
struct FillCase {
  Image::FillMethod method;
  float amount;
  Vec2 filled;  // a point of the 2×2 image centred at 0 that shows
  Vec2 empty;   // one that does not
};

// Joins the canvas fixture to the parameter interface, so the test below runs once for each listed
// case on a fresh world.
class FillTest : public CanvasTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillShowsOnlyItsPart) {
  auto& image = Object("fill", {0, 0, 0}, {2, 2}).AddComponent<Image>();
  image.color = GREEN;
  image.fillMethod = GetParam().method;
  image.fillAmount = GetParam().amount;
  auto& canvas = Draw();
  EXPECT_COLOR(canvas.PixelAtScene(GetParam().filled), GREEN);
  EXPECT_COLOR(canvas.PixelAtScene(GetParam().empty), ScenePainter::BACKGROUND);
}

INSTANTIATE_TEST_SUITE_P(Methods, FillTest,
                         ::testing::Values(FillCase{Image::FillMethod::Horizontal, 0.25f, {-0.8f, 0}, {0.2f, 0}},
                                           FillCase{Image::FillMethod::Vertical, 0.5f, {0, -0.5f}, {0, 0.5f}},
                                           // A quarter clock: from twelve to three o'clock.
                                           FillCase{Image::FillMethod::Radial, 0.25f, {0.5f, 0.5f}, {-0.5f, 0.5f}},
                                           FillCase{Image::FillMethod::Radial, 0.75f, {-0.5f, -0.5f}, {-0.5f, 0.5f}}));

TEST_F(CanvasTest, TextIsDrawnInsideItsBox) {
  auto& text = Object("label", {0, 0, 0}, {3, 0.6f}).AddComponent<Text>();
  text.text = "MMMM";
  text.fontSize = 0.5f;
  text.color = RED;
  auto& canvas = Draw();
  int red = 0;
  // The box covers pixels 120 to 420 across and 450 to 510 down; the scan adds 10 rows above and
  // below.
  for (int y = 440; y < 520; ++y) {
    for (int x = 120; x < 420; ++x) red += Near(canvas.PixelAt(x, y), RED, 0.2f);
  }
  EXPECT_GT(red, 300);
  EXPECT_COLOR(canvas.PixelAtScene({0, 1}), ScenePainter::BACKGROUND);
}

// A seat's name in its box, from the smallest window a window manager may leave us to a wide one:
// the text shrinks to stay inside, and the portrait view fills the window's height.
TEST_F(CanvasTest, TextStaysInsideItsBoxAtEveryWindowSize) {
  struct Size {
    int w, h;
  };
  auto& text = Object("name", {0, 0, 0}, {1.4f, 0.31f}).AddComponent<Text>();
  text.text = "Player_2";
  text.fontSize = 0.22f;
  text.color = RED;
  for (Size size : {Size{540, 960}, Size{180, 320}, Size{200, 150}, Size{1200, 700}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    // Each size gets a canvas of its own over the same world, so the text must be fitted anew. At
    // 200x150 a unit is only 150 / 9.6 = 15.6 pixels, which leaves a box of about 22 by 5.
    SurfaceCanvas canvas(size.w, size.h, assets_);
    canvas.Draw(app_.world());
    PixelRect box = canvas.view().ToPixel(WorldRect(text.transform()));
    int inside = 0, outside = 0;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        Color c = canvas.PixelAt(x, y);
        // Skips pixels that are not clearly red, among them the faint blended edges of the
        // letters.
        if (c.r < 0.5f || c.g > 0.4f) continue;
        // One pixel of slack on each side allows for box edges that fall between whole pixels.
        bool in = x >= box.x - 1 && x <= box.x + box.w + 1 && y >= box.y - 1 && y <= box.y + box.h + 1;
        (in ? inside : outside) += 1;
      }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // The smaller of the two limits wins. 1200x700 would need a height of 2,133 to use its full
    // width, so the height 700 decides; 180x320 fits both exactly.
    EXPECT_FLOAT_EQ(canvas.view().viewport().h, static_cast<float>(size.h) < size.w * 9.6f / 5.4f
                                                    ? static_cast<float>(size.h)
                                                    : size.w * 9.6f / 5.4f);
  }
}

TEST_F(CanvasTest, WideWindowsKeepTheViewWithBarsBeside) {
  // The height limits the scale: 960 / 9.6 = 100 pixels a unit. The view is then 540 wide, leaving
  // bars of 690 on the left and right.
  ViewMapping wide(1920, 960);
  EXPECT_FLOAT_EQ(wide.pixelsPerUnit(), 100);
  EXPECT_FLOAT_EQ(wide.viewport().x, (1920 - 540) / 2.0f);
  Vec2 centre = wide.ToPixel(Vec2{0, 0});
  EXPECT_FLOAT_EQ(centre.x, 960);
  EXPECT_FLOAT_EQ(centre.y, 480);
  // Here the width is the limit: 1080 / 5.4 = 200 pixels a unit. The view is 1,920 high, with bars
  // of 240 above and below.
  ViewMapping tallHiDpi(1080, 2400);
  EXPECT_FLOAT_EQ(tallHiDpi.pixelsPerUnit(), 200);
  EXPECT_FLOAT_EQ(tallHiDpi.viewport().y, (2400 - 1920) / 2.0f);
  // There and back again must give the same point, bars included: (1.25, -3.5) maps to pixel (790,
  // 1900).
  Vec2 back = tallHiDpi.ToScene(tallHiDpi.ToPixel(Vec2{1.25f, -3.5f}));
  EXPECT_NEAR(back.x, 1.25f, 1e-4);
  EXPECT_NEAR(back.y, -3.5f, 1e-4);
}

TEST_F(CanvasTest, TheFingerprintChangesOnlyWithWhatIsDrawn) {
  auto& image = Object("a", {0, 0, 0}, {1, 1}).AddComponent<Image>();
  ViewMapping view;
  // The draw list is rebuilt on each call, so equal prints show that the value depends on the
  // content and not on that particular list.
  auto print = [&] { return ScenePainter::Fingerprint(DrawOrder(app_.world()), view, {}); };
  auto first = print();
  EXPECT_EQ(print(), first);
  image.color = RED;
  auto recoloured = print();
  EXPECT_NE(recoloured, first);
  image.transform().localPosition.x = 0.5f;
  // Compared with the recoloured print, not the first, so that the move alone has to account for
  // the difference.
  EXPECT_NE(print(), recoloured);
}

}  // namespace
}  // namespace coil
