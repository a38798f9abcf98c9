/*
 * Builds two apps side by side and checks that settings, random draws, shared objects, scenes,
 * instances and clocks stay separate. A change is made on one phone and then looked for on the
 * other, each app being driven by its own runner.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"

namespace coil {
namespace {

// Something the game treats as process-wide, like the shared match settings.
struct SharedMatchSettings {
  int numberOfPlayers = 0;
};

class Marker : public Component {};

TEST(TwoApps, TwoPhonesInOneProcessShareNothing) {
  App phoneA({.seed = 5});
  App phoneB({.seed = 5});
  HeadlessRunner runA(phoneA), runB(phoneB);

  phoneA.settings().SetInt("TotalCoins", 100);
  EXPECT_FALSE(phoneB.settings().HasKey("TotalCoins"));

  // Same seed, separate generators: drawing on one does not move the other.
  int first = phoneA.random().Range(0, 1000000);
  // A second draw moves phone A's generator on, yet phone B's first draw must still equal A's
  // first.
  phoneA.random().Range(0, 1000000);
  EXPECT_EQ(phoneB.random().Range(0, 1000000), first);

  // Shared keeps one object per type within an app, so B reads the default of 0.
  phoneA.Shared<SharedMatchSettings>().numberOfPlayers = 4;
  EXPECT_EQ(phoneB.Shared<SharedMatchSettings>().numberOfPlayers, 0);

  for (App* app : {&phoneA, &phoneB}) {
    app->world().scenes().Register("MainMenu", 0, [](World& w) { w.CreateObject("menu").AddComponent<Marker>(); });
    app->world().scenes().Register("MainScene", 1, [](World& w) { w.CreateObject("board"); });
    app->world().LoadSceneNow("MainMenu");
  }
  phoneA.world().LoadScene("MainScene");
  runA.Step();
  runB.Step();
  EXPECT_EQ(phoneA.world().activeSceneName(), "MainScene");
  EXPECT_EQ(phoneB.world().activeSceneName(), "MainMenu");

  phoneB.SetInstance(phoneB.world().FindObjectOfType<Marker>());
  EXPECT_EQ(phoneA.Instance<Marker>(), nullptr);
  EXPECT_NE(phoneB.Instance<Marker>(), nullptr);

  runA.AdvanceSeconds(1);
  // A has run its earlier single frame of 1/60 s plus one second; B has run just its single frame.
  EXPECT_NEAR(phoneA.time().time, 1.0 + 1.0 / 60, 1e-9);
  EXPECT_NEAR(phoneB.time().time, 1.0 / 60, 1e-9);
}

}  // namespace
}  // namespace coil
