#pragma once

#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless_runner.h"
#include "backends/local/house_ads.h"
#include "backends/local/local_purchase_store.h"
#include "backends/local/local_services.h"
#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "scenes/scenes.h"
#include "support/recording_analytics.h"

namespace coil::test {

// One phone at the menu with the desktop's stand-in services and a recording analytics SDK,
// driven by taps on named buttons and a fixed clock.
class MenuPhone : public ::testing::Test {
 protected:
  void SetUp() override { Boot(); }
  // `firstFrame` false leaves the phone before its first frame (the ad SDK not yet started).
  void Boot(const std::string& settingsPath = ":memory:", bool firstFrame = true) {
    app = std::make_unique<App>(AppOptions{.settingsPath = settingsPath});
    runner = std::make_unique<HeadlessRunner>(*app);
    InstallLocalServices(*app, {});
    analytics = &RecordAnalytics(*app);
    StartApp(*app);
    if (firstFrame) EnterHome();
  }
  // The first frame and the guest button: the home screen, with the start-up's events left behind.
  void EnterHome() {
    runner->Step();
    if (Shown("GuestButton")) Tap("GuestButton");
    analytics->events.clear();
  }
  // From the home screen: an offline match of `players` at the Classic board's first bet, up
  // once its presentation has loaded the match.
  void PlayOffline(int players = 2) {
    Tap("OfflineModeButton");
    Tap("PlayersCount" + std::to_string(players) + "Button");
    Tap("StartButton");
    ASSERT_TRUE(runner->RunUntil([&] { return app->world().activeSceneName() == "MainScene"; }, 60 * 10))
        << "the match never loaded (coins for the bet?)";
    runner->Step(2);
  }
  void Tap(const std::string& name) {
    app->TapObject(name);
    runner->Step();
  }
  bool Shown(const std::string& name) const {
    GameObject* object = app->world().FindObject(name, true);
    return object && object->activeInHierarchy();
  }
  std::string TextOf(const std::string& name) const {
    GameObject* object = app->world().FindObject(name, true);
    Text* text = object ? object->GetComponent<Text>() : nullptr;
    return text ? text->text : "<no text " + name + ">";
  }
  bool Tappable(const std::string& name) const {
    GameObject* object = app->world().FindObject(name, true);
    Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button && button->interactable && object->activeInHierarchy();
  }
  Currency Wallet() { return Currency(*app); }
  HouseAds& Ads() { return *LocalAds(*app); }
  LocalPurchaseStore& Store() { return *LocalStore(*app); }
  void Seconds(double seconds) { runner->AdvanceSeconds(seconds); }

  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessRunner> runner;
  RecordingAnalytics* analytics = nullptr;
};

}  // namespace coil::test
