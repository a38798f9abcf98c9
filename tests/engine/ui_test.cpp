/*
 * Places buttons in a world, taps them by position or by name, and counts the clicks that arrive.
 * The fixture makes buttons that add to a counter owned by the test, and stepping the runner lets
 * the taps take effect. Other cases cover handlers tied to a destroyed owner, a scale tween that
 * runs back and forth, and the shortening of long names.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/tween/scale_tween.h"
#include "engine/ui/button.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace coil {
namespace {

struct UiFixture : ::testing::Test {
  App app;
  HeadlessRunner runner{app};

  // Makes a 1 by 1 button centred on the given point. The handler keeps a reference to clicks, so
  // the counter must outlive any press of the button.
  Button& MakeButton(const std::string& name, Vec2 at, int& clicks, int order = Graphic::UI_ORDER) {
    GameObject& o = app.world().CreateObject(name);
    o.transform().localPosition = {at.x, at.y, 0};
    o.transform().size = {1, 1};
    o.AddComponent<Image>().sortingOrder = order;
    auto& button = o.AddComponent<Button>();
    button.onClick.Add([&clicks] { ++clicks; });
    return button;
  }
};

TEST_F(UiFixture, ATapReachesOnlyTheTopmostInteractableButton) {
  int under = 0, over = 0;
  MakeButton("under", {0, 0}, under);
  Button& top = MakeButton("over", {0.4f, 0}, over, Graphic::UI_ORDER + 1);

  // The lower button spans x from -0.5 to 0.5 and the upper one from -0.1 to 0.9, so 0.2 lies in
  // both and -0.4 in the lower one alone.
  app.Tap({0.2f, 0});  // both rectangles: the later order wins
  app.Tap({-0.4f, 0});  // only the lower one
  app.Tap({3, 3});      // nothing
  runner.Step();
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);

  // A button that takes no taps still covers what lies beneath it.
  top.interactable = false;
  app.Tap({0.2f, 0});
  runner.Step();
  // Still 1 from the earlier tap: the disabled button took this one and did not pass it down.
  EXPECT_EQ(under, 1);
  EXPECT_EQ(top.StateColor(), top.disabledColor);
}

TEST_F(UiFixture, TappingAnObjectByNamePressesItsButtonOnlyWhenActive) {
  int clicks = 0;
  Button& button = MakeButton("RollButton", {0, 0}, clicks);
  app.TapObject("RollButton");
  runner.Step();
  button.gameObject().SetActive(false);
  app.TapObject("RollButton");
  runner.Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(app.log().Contains("Tap on 'RollButton': no active button of that name"));
}

TEST_F(UiFixture, AHandlerWhoseOwnerIsDestroyedIsNeverCalled) {
  int clicks = 0;
  Button& button = MakeButton("b", {0, 0}, clicks);
  GameObject& listener = app.world().CreateObject("listener");
  auto& owner = listener.AddComponent<Image>();
  int ownedCalls = 0;
  // The watcher ties this handler to the Image on the listener. The handler added in MakeButton
  // has none, so it still runs on the press below.
  button.onClick.Add([&ownedCalls] { ++ownedCalls; }, owner.Watcher());
  app.world().Destroy(listener);
  // A frame runs after the Destroy call so that the owner is gone before the button is pressed.
  runner.Step();
  button.Press();
  EXPECT_EQ(ownedCalls, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, APingPongScaleTweenGoesBackAndForth) {
  GameObject& o = app.world().CreateObject("pulse");
  // The scale goes from 1 to 1.2 in 0.5 s and back in the next 0.5 s. At 1.25 s it is halfway up
  // again: 1 + 0.2 * 0.25 / 0.5 = 1.1.
  auto& tween = ScaleTween::Scale(o, {1.2f, 1.2f, 1}, 0.5, Ease::Linear);
  tween.pingPong = true;
  runner.AdvanceSeconds(0.5);
  EXPECT_NEAR(o.transform().localScale.x, 1.2f, 1e-3);
  runner.AdvanceSeconds(0.5);
  EXPECT_NEAR(o.transform().localScale.x, 1.0f, 1e-3);
  runner.AdvanceSeconds(0.25);
  // One frame of 1/60 s moves the scale by about 0.0067, so the tolerance of 0.01 allows for a
  // frame more or less.
  EXPECT_NEAR(o.transform().localScale.x, 1.1f, 0.01);
  EXPECT_TRUE(tween.running());
}

}  // namespace
}  // namespace coil

namespace coil {
namespace {

TEST(Ellipsize, CutsWholeCharactersAndMarksTheCut) {
  // The limit counts characters, not bytes, and includes the ellipsis: 11 letters of Bartholomew
  // and the mark make 12. A name of exactly 12 stays whole, and a limit of 0 means no limit.
  const struct {
    const char* text;
    std::size_t max;
    const char* shown;
  } cases[] = {
      {"Bartholomew Fitzgerald", 12, "Bartholomew\u2026"},
      {"Ada Lovelace", 12, "Ada Lovelace"},
      {"Ada", 0, "Ada"},
      {"Zoë Ñúñez-Ørsted", 6, "Zoë Ñ\u2026"},
      {"", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Ellipsize(c.text, c.max), c.shown) << c.text;
}

}  // namespace
}  // namespace coil
