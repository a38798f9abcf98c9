// The coin's flight, the spinner, the self-hiding object and the first-run hint.
#include <gtest/gtest.h>

#include <cmath>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/small_components.h"
#include "frontend/tutorial.h"

namespace coil {
namespace {

// The world is built by hand in each test, without the game's start-up scenes. The runner holds a
// reference to app, so app must be declared first.
class SmallComponents : public ::testing::Test {
 protected:
  App app;
  HeadlessRunner runner{app};  // 60 frames a second
};

TEST_F(SmallComponents, TheCoinCoversItsSpeedInTheFirstFrameAndSpeedsUpByTheFrameTime) {
  GameObject& target = app.world().CreateObject("Target");
  target.transform().localPosition = {10, 0, 0};
  GameObject& coinObject = app.world().CreateObject("Coin");
  // Starts off the plane, at z 3, so that the later check for z 0 shows the flight really flattens
  // the position.
  coinObject.transform().localPosition = {0, 0, 3};
  auto& coin = coinObject.AddComponent<CoinAnimation>();
  coin.targetPoint = &target;
  coin.coinSpeed = 0.1f;
  coin.startWait = 0.5;
  runner.AdvanceSeconds(0.5);
  EXPECT_FALSE(coin.isOnMove) << "waits its start";
  ASSERT_TRUE(runner.RunUntil([&] { return coin.isOnMove; }, 5));
  // Read in the very frame the flight begins, so the next difference covers one single frame and
  // not part of the wait.
  float before = coinObject.transform().position().x;
  runner.Step();
  float first = coinObject.transform().position().x - before;
  EXPECT_NEAR(first, 0.1f, 0.002f);
  EXPECT_EQ(coinObject.transform().position().z, 0) << "flies in the screen plane";
  runner.Step();
  float second = coinObject.transform().position().x - before - first;
  // At 60 frames a second the factor is 61/60, about 1.0167: a first step of 0.1 is followed by
  // one of about 0.1017. The tolerance of 1e-4 is far below that gain, so a constant speed fails.
  EXPECT_NEAR(second / first, 1.0 + 1.0 / 60, 1e-4) << "about 1.7 % faster each frame";
  // The limit makes a coin that never arrives fail the test instead of hanging it. A step is
  // longer than 0.1 by then, so the position check is tighter than one step.
  ASSERT_TRUE(runner.RunUntil([&] { return !coin.isOnMove; }, 60 * 60));
  EXPECT_NEAR(coinObject.transform().position().x, 10, 0.1f);
}

TEST_F(SmallComponents, DisableMeHidesItsObjectAfterEveryShowing) {
  GameObject& toast = app.world().CreateObject("Toast");
  toast.AddComponent<DisableMe>().seconds = 2;
  for (int showing = 0; showing < 3; ++showing) {
    toast.SetActive(true);
    // 1.9 and then 2.1 seconds bracket the 2 second delay from both sides.
    runner.AdvanceSeconds(1.9);
    EXPECT_TRUE(toast.activeSelf()) << "showing " << showing;
    runner.AdvanceSeconds(0.2);
    EXPECT_FALSE(toast.activeSelf()) << "showing " << showing;
    // Longer than the delay on purpose: a countdown that ran on from the last showing would be
    // over by the next one, and the check at 1.9 seconds would fail.
    runner.AdvanceSeconds(5);
  }
}

TEST_F(SmallComponents, TheSpinnerTurnsADegreeAFrame) {
  GameObject& spinner = app.world().CreateObject("Spinner");
  auto& picture = spinner.AddComponent<Image>();
  spinner.AddComponent<Rotate>();
  // Rotate turns the Image on its own object, and the first frame counts too: 90 frames give
  // exactly 90 degrees.
  runner.Step(90);
  EXPECT_FLOAT_EQ(picture.rotation, 90);
}

TEST_F(SmallComponents, TheHintBobsUntilTheTutorialMenuShowsAndNeverComesBack) {
  // Both rounds share one App and so one settings store. The second round builds a new hint that
  // can know of the first only through the stored key.
  for (int start = 0; start < 2; ++start) {
    GameObject& root = app.world().CreateObject("Hint" + std::to_string(start));
    GameObject& prompt = app.world().CreateObject("Prompt", &root.transform());
    GameObject& blocker = app.world().CreateObject("Blocker", &root.transform());
    // Created inactive, since the menu becoming active is the signal that ends the hint.
    GameObject& menu = app.world().CreateObject("TutorialMenu", &root.transform(), false);
    // The arrow that carries the hint is a child of the prompt, so hiding the prompt hides the
    // arrow with it.
    GameObject& arrow = app.world().CreateObject("Arrow", &prompt.transform());
    arrow.transform().localPosition.y = 1;
    auto& hint = arrow.AddComponent<Tutorial>();
    hint._speed = 1;
    hint._distance = 0.5f;
    hint.tutorialMenu = &menu;
    hint.tutorialPrompt = &prompt;
    hint.visualBlocker = &blocker;
    // The hint needs a frame to start. In the second round this is where it reads the key and
    // hides the prompt and the blocker.
    runner.Step();
    if (start == 1) {
      EXPECT_FALSE(prompt.activeSelf()) << "seen once, gone for good";
      EXPECT_FALSE(blocker.activeSelf());
      break;
    }
    // Both seeds lie outside the expected range of 1 to 1.5, so the first frame replaces them. The
    // arrow only rises from its rest height, by up to _distance, and never dips below it.
    float highest = 0, lowest = 10;
    for (int frame = 0; frame < 120; ++frame) {
      runner.Step();
      highest = std::max(highest, arrow.transform().localPosition.y);
      lowest = std::min(lowest, arrow.transform().localPosition.y);
    }
    EXPECT_NEAR(highest, 1.5f, 0.02f);
    EXPECT_NEAR(lowest, 1.0f, 0.02f);
    EXPECT_TRUE(prompt.activeSelf());
    menu.SetActive(true);
    runner.Step();
    EXPECT_FALSE(prompt.activeSelf());
    EXPECT_EQ(app.settings().GetString(Tutorial::FIRST_TIME_KEY), "NO");
    menu.SetActive(false);
  }
}

// A home screen left alone must let the window idle: the arrow bobs a while, then rests.
TEST_F(SmallComponents, TheHintRestsAfterItsBobSoAnIdleScreenNeedsNoFrames) {
  GameObject& prompt = app.world().CreateObject("Prompt");
  GameObject& arrow = app.world().CreateObject("Arrow", &prompt.transform());
  arrow.transform().localPosition.y = 1;
  auto& hint = arrow.AddComponent<Tutorial>();
  // No menu or blocker is set here: the hint has to bob and rest with the prompt alone.
  hint._distance = 0.5f;
  hint.tutorialPrompt = &prompt;
  runner.Step(60);
  EXPECT_TRUE(app.NeedsFrames()) << "bobbing";
  // Comes on top of the 60 frames above, so the bob time is exceeded by about a second and
  // rounding down to whole frames does no harm.
  runner.Step(static_cast<int>(Tutorial::BOB_SECONDS * 60));
  EXPECT_FALSE(app.NeedsFrames()) << "at rest";
  // The arrow ends at its starting height, not wherever the bob happened to be when time ran out.
  EXPECT_FLOAT_EQ(arrow.transform().localPosition.y, 1);
  prompt.SetActive(false);
  prompt.SetActive(true);
  runner.Step();
  EXPECT_TRUE(app.NeedsFrames()) << "a new showing bobs again";
}

TEST_F(SmallComponents, TheMoneyTextShowsTheCoinsWhenItStarts) {
  // Stored before the component runs its first frame, because the text is filled in at its start.
  app.settings().SetInt("TotalCoins", 640);
  GameObject& label = app.world().CreateObject("Money");
  auto& money = label.AddComponent<MoneyManager>();
  // Despite its name, totalCoins points to the label that shows the number. It must be set before
  // the first frame.
  money.totalCoins = &label.AddComponent<Text>();
  runner.Step();
  EXPECT_EQ(money.totalCoins->text, "640");
}

}  // namespace
}  // namespace coil
