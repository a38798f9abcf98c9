// The game-services core's start: "production", and failures that leave the app running.
#include <gtest/gtest.h>

#include "backends/headless/headless_runner.h"
#include "backends/local/local_game_services.h"
#include "backends/local/local_services.h"
#include "engine/app/app.h"
#include "scenes/scenes.h"
#include "services/initialize_game_services.h"
#include "services/service_hub.h"

namespace coil {
namespace {

// Each row runs in a fresh App, because the instance and the services live in it and would carry
// one outcome into the next.
TEST(InitializeGameServices, StartsTheCoreForProductionAndSurvivesEitherFailure) {
  using Outcome = InitializeGameServices::Outcome;
  struct Case {
    GameServicesOutcome core;
    Outcome want;
    platform::ServicesState state;
  };
  const Case cases[] = {
      {GameServicesOutcome::Succeed, Outcome::Started, platform::ServicesState::Initialized},
      {GameServicesOutcome::ThrowAtOnce, Outcome::Failed, platform::ServicesState::Uninitialized},
      {GameServicesOutcome::FailLater, Outcome::Failed, platform::ServicesState::Uninitialized},
  };
  for (const Case& c : cases) {
    App app;
    HeadlessRunner runner(app);
    InstallLocalServices(app, {.gameServices = c.core});
    StartApp(app);
    // Three frames leave room for FailLater, whose failure arrives after the call itself has
    // returned.
    runner.Step(3);
    auto* start = app.Instance<InitializeGameServices>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->environment, "production");
    EXPECT_EQ(start->outcome(), c.want) << static_cast<int>(c.core);
    // The hub holds the interface; the cast fits because InstallLocalServices put a
    // LocalGameServices there.
    auto& core = static_cast<LocalGameServices&>(*app.Shared<ServiceHub>().gameServices);
    EXPECT_EQ(core.State(), c.state);
    // ThrowAtOnce ends the call with an exception, so the core's own record is not checked for
    // that row.
    if (c.core != GameServicesOutcome::ThrowAtOnce) {
      EXPECT_EQ(core.environment(), "production");
    }
    // The menu is up and the phone runs on; the start is never retried.
    EXPECT_EQ(app.world().activeSceneName(), "MainMenu");
    // Leaving the menu and coming back loads its scene a second time. The pointer comparison below
    // shows that the first instance stays, and the pending-work check that no second start was
    // queued.
    app.world().LoadScene("MainScene");
    runner.Step(3);
    app.world().LoadScene("MainMenu");
    runner.Step(3);
    EXPECT_EQ(app.Instance<InitializeGameServices>(), start) << "kept across scene loads, the menu's copy goes";
    EXPECT_FALSE(core.HasPendingWork());
  }
}

TEST(LocalGameServices, ASecondStartHearsTheFirstOutcomeFromTheDispatch) {
  LocalGameServices core;
  int calls = 0;
  // A success adds 1 and a failure 100, so a total of 2 can only mean two successes.
  auto count = [&](platform::InitializationResult result) { calls += result.succeeded ? 1 : 100; };
  core.InitializeAsync({"production"}, count);
  core.InitializeAsync({"production"}, count);
  EXPECT_EQ(calls, 0) << "never inside the call";
  core.Dispatch();
  EXPECT_EQ(calls, 2);
  // A start asked for after the core is up still gets its own answer through Dispatch, taking the
  // total from 2 to 3.
  core.InitializeAsync({"production"}, count);
  core.Dispatch();
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace coil
