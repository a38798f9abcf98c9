#pragma once

// One phone started as the game starts ("MainMenu" with its persistent objects), with an
// in-memory cloud database and a hand-set internet clock, and a RewardManager with its panels.

#include <chrono>
#include <memory>

#include "backends/clock/manual_internet_clock.h"
#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "frontend/cloud_firestore.h"
#include "frontend/cloud_identity.h"
#include "match/currency.h"
#include "frontend/fake_cloud_database.h"
#include "frontend/reward_manager.h"
#include "scenes/scenes.h"
#include "services/service_hub.h"
#include "support/recording_analytics.h"

namespace coil::testing {

// The phone's own document (its installation's id, set before it starts), and where an older
// game kept its record: the device's id.
inline constexpr const char* INSTALL_ID = "0123456789abcdef0123456789abcdef";
inline constexpr const char* DOCUMENT = "Users/0123456789abcdef0123456789abcdef";
inline constexpr const char* DEVICE_DOCUMENT = "Users/desktop-0000Desktop0";

// An App whose installation already has its cloud identity (and nothing left to carry over
// from the device's id), so a test can place its document.
inline std::unique_ptr<App> AppWithCloudIdentity() {
  auto app = std::make_unique<App>();
  app->settings().SetString(CloudIdentity::INSTALL_ID_KEY, INSTALL_ID);
  app->settings().SetString(CloudIdentity::SECRET_KEY, "a-test-secret-of-this-installation");
  app->settings().SetInt(CloudFirestore::CARRIED_OVER, 1);
  return app;
}

// 2026-12-23 08:00:00 UTC.
inline const std::chrono::system_clock::time_point T0{std::chrono::seconds(1798012800)};

struct Phone {
  std::unique_ptr<App> app = AppWithCloudIdentity();
  FakeCloudDatabase& database = Install<FakeCloudDatabase>(app->Shared<ServiceHub>().cloudDatabase);
  ManualInternetClock& clock = Install<ManualInternetClock>(app->Shared<ServiceHub>().internetClock);
  test::RecordingAnalytics& analytics = Install<test::RecordingAnalytics>(app->Shared<ServiceHub>().analytics);
  HeadlessRunner runner{*app};
  RewardManager* rewards = nullptr;

  SettingsStore& settings() { return app->settings(); }
  CloudFirestore& cloud() { return *app->Instance<CloudFirestore>(); }

  void Start() {
    StartApp(*app);
    rewards = &AddRewards();
    runner.Step();
  }

  RewardManager& AddRewards() {
    World& w = app->world();
    GameObject& object = w.CreateObject("Rewards");
    auto& r = object.AddComponent<RewardManager>();
    auto panel = [&](const char* name) { return &w.CreateObject(name, &object.transform(), false); };
    r.welcomeRewardPanel = panel("WelcomeRewardPanel");
    r.rewardPanel = panel("RewardPanel");
    r.coin_img = &w.CreateObject("CoinImage", &r.rewardPanel->transform());
    r.gem_img = &w.CreateObject("GemImage", &r.rewardPanel->transform());
    r.rewardCoinValue = &w.CreateObject("RewardCoinValue", &r.rewardPanel->transform()).AddComponent<Text>();
    r.rewardGemValue = &w.CreateObject("RewardGemValue", &r.rewardPanel->transform()).AddComponent<Text>();
    r.allDays = {100, 10, 200, 20, 300, 30, 500, 50};
    return r;
  }

  template <class T, class Slot>
  static T& Install(Slot& slot) {
    auto made = std::make_unique<T>();
    T& kept = *made;
    slot = std::move(made);
    return kept;
  }

  int Coins() { return settings().GetInt(Currency::TOTAL_COINS, 0); }
  int Gems() { return settings().GetInt(Currency::TOTAL_GEMS, 0); }
};

}  // namespace coil::testing
