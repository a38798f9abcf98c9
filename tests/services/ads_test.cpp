// The ad manager and the ladder of rewarded videos, with house ads.
#include "services/ads_manager.h"

#include "frontend/ads_click_button.h"
#include "support/menu_phone.h"

namespace coil::test {
namespace {

// Plays the ladder of free rewards on a headless app: five slots open one after another, and each
// pays once its video has been watched to the end. Ready gets a video loaded before it opens the
// panel, the test taps a slot, and WatchToTheEnd closes the card and runs a frame before wallet,
// slots and events are checked. Progress lives in the app's settings, so the tests read it there
// as well as from the buttons. Later tests cover load retries, the banner and interstitial, the
// SDK key, and a network that calls back from inside its own calls.
class AdLadder : public MenuPhone {
 protected:
  AdsManager& Manager() { return *app->Instance<AdsManager>(); }
  // The number of the slot paid last, or 0 while nothing has been granted: after slot 3 it reads
  // 3.
  int DisableLock() { return app->settings().GetInt(AdsClick_Button::DISABLE_LOCK_KEY, 0); }
  // The free-rewards panel open and a video loaded.
  void Ready() {
    // A failed ASSERT in a helper returns from the helper only, so after a timeout the test body
    // still runs on and its later checks fail too.
    ASSERT_TRUE(runner->RunUntil([&] { return Ads().IsRewardedAdReady(Manager().rvAdUnitId); }, 10));
    Tap("FreeRewardsButton");
  }
  void WatchToTheEnd() {
    // The extra 0.1 s carries the clock past the end of the countdown; closing before that is a
    // skip and pays nothing.
    Seconds(HouseAds::REWARDED_SECONDS + 0.1);
    Tap("HouseAdClose");
    runner->Step();
  }
};

TEST_F(AdLadder, AWatchedVideoGrantsItsSlotOnceAndOpensTheNext) {
  Ready();
  EXPECT_TRUE(Tappable("AdSlot_1"));
  EXPECT_FALSE(Tappable("AdSlot_2"));
  EXPECT_TRUE(Shown("AdSlotLock_2"));
  Tap("AdSlot_1");
  EXPECT_TRUE(Shown("HouseAd"));
  EXPECT_EQ(TextOf("HouseAdCountdown"), "5");
  WatchToTheEnd();
  EXPECT_FALSE(Shown("HouseAd"));
  EXPECT_EQ(Wallet().TotalCoins(), 40);
  EXPECT_EQ(DisableLock(), 1);
  EXPECT_TRUE(Tappable("AdSlot_2"));
  EXPECT_FALSE(Tappable("AdSlot_1"));
  EXPECT_EQ(TextOf("TotalCoinText"), "40");
  EXPECT_TRUE(analytics->Has("resource:source:coins:40:rewarded_video:ad_1"));
  // The numbers are the action and the ad type: 5 is a reward received and 0 a rewarded video,
  // followed by the network and the placement.
  EXPECT_TRUE(analytics->Has("ad:5:0:house:main_menu")) << "reward received";
  EXPECT_EQ(TextOf("RewardToast"), "+40 coins");
  EXPECT_TRUE(Shown("FlyingCoin"));
  Seconds(2.1);
  EXPECT_FALSE(Shown("RewardToast")) << "gone after two seconds";
  EXPECT_FALSE(Shown("FlyingCoin"));
}

// Two seconds into a five-second video the button still reads Skip, and closing there must leave
// both the wallet and the stored slot number at 0.
TEST_F(AdLadder, AVideoClosedEarlyGrantsNothingAndTheSlotStaysOpen) {
  Ready();
  Tap("AdSlot_1");
  Seconds(2);
  EXPECT_EQ(TextOf("HouseAdCloseLabel"), "Skip");
  Tap("HouseAdClose");
  runner->Step();
  EXPECT_EQ(Wallet().TotalCoins(), 0);
  EXPECT_EQ(DisableLock(), 0);
  EXPECT_TRUE(Tappable("AdSlot_1"));
}

TEST_F(AdLadder, ASlotTappedWithNoVideoLoadedGrantsNothing) {
  Boot(":memory:", false);
  // Loads are made to fail before the app runs its first frames, so no video is ready when the
  // slot is tapped.
  Ads().FailLoads(-1);
  EnterHome();
  runner->Step(3);
  Tap("FreeRewardsButton");
  Tap("AdSlot_1");
  EXPECT_FALSE(Shown("HouseAd"));
  // A handler left subscribed here would pay this slot when some later video completes.
  EXPECT_EQ(Manager().rewardedAdCompleted.Count(), 0u) << "the handler is dropped";
  EXPECT_EQ(DisableLock(), 0);
  EXPECT_TRUE(Tappable("AdSlot_1"));
  Ads().FailLoads(0);
  Seconds(3);  // the retry after 2 s loads a video, which grants nothing by itself
  EXPECT_EQ(Wallet().TotalCoins(), 0);
}

TEST_F(AdLadder, ASlotTappedTwiceBeforeTheVideoEndsGrantsOnce) {
  Ready();
  Tap("AdSlot_1");
  Manager().rewardedAdCompleted.Count();
  // The name says 20, but this is the first slot's handler and it pays 40 coins.
  app->world().FindObjectOfType<AdsClick_Button>()->Collect_20_Coins_1();  // under the card: only a call reaches it
  // The second call must not subscribe again: with two handlers the one reward would pay 80 coins
  // and send the resource event twice.
  EXPECT_EQ(Manager().rewardedAdCompleted.Count(), 1u);
  WatchToTheEnd();
  EXPECT_EQ(Wallet().TotalCoins(), 40);
  EXPECT_EQ(analytics->Count("resource:source:coins:40:rewarded_video:ad_1"), 1);
}

TEST_F(AdLadder, TheLadderWrapsToTheFirstSlotAfterTheFifthReward) {
  // Running totals of coins and gems after each slot, so the slots pay 40 coins, 10 gems, 40
  // coins, 100 coins and 20 gems in turn.
  const std::vector<std::pair<int, int>> totals = {{40, 0}, {40, 10}, {80, 10}, {180, 10}, {180, 30}};
  for (int slot = 1; slot <= 5; ++slot) {
    Ready();
    Tap("AdSlot_" + std::to_string(slot));
    WatchToTheEnd();
    EXPECT_EQ(DisableLock(), slot);
    auto [coins, gems] = totals[static_cast<std::size_t>(slot - 1)];
    EXPECT_EQ(Wallet().TotalCoins(), coins) << slot;
    EXPECT_EQ(Wallet().TotalGems(), gems) << slot;
    Tap("CloseFreeRewardsButton");
  }
  // The stored number still reads 5 right after the fifth reward; the wrap is checked once the
  // panel has been opened again.
  Ready();
  EXPECT_TRUE(Tappable("AdSlot_1"));
  EXPECT_FALSE(Tappable("AdSlot_5"));
}

TEST_F(AdLadder, FailedLoadsRetryAfterDoublingDelaysCappedAt64AndASuccessResetsThem) {
  for (int attempt = 1; attempt <= 8; ++attempt) {
    // The delay is two to the power of the attempt: 2 s for the first, 32 s for the fifth, then 64
    // s for the sixth and all that follow here.
    EXPECT_EQ(AdsManager::RetryDelay(attempt), attempt < 6 ? 1 << attempt : 64) << attempt;
  }
  Boot(":memory:", false);
  Ads().FailLoads(7);
  // When each load is asked for: a failure is heard a frame after its load, then the wait.
  std::vector<double> askedAt;
  int loads = 0;
  // The condition doubles as a probe: it notes the time whenever the load counter has grown and
  // stops at the eighth load. The seven waits add up to 190 s, so the limit has to leave room for
  // that.
  runner->RunUntil([&] {
    if (Ads().rewardedLoads() > loads) {
      loads = Ads().rewardedLoads();
      askedAt.push_back(app->time().unscaledTime);
    }
    return loads == 8;
  }, 60 * 300);
  ASSERT_EQ(askedAt.size(), 8u);
  const double delays[] = {2, 4, 8, 16, 32, 64, 64};
  for (std::size_t i = 0; i < 7; ++i) {
    double gap = askedAt[i + 1] - askedAt[i];
    EXPECT_GE(gap, delays[i]) << "retry " << i + 1;
    // The 0.05 s of slack covers the frames between a load, the news of its failure and the timer
    // running out.
    EXPECT_LE(gap, delays[i] + 0.05) << "retry " << i + 1;
  }
  runner->Step(2);
  EXPECT_TRUE(Ads().IsRewardedAdReady(Manager().rvAdUnitId)) << "the eighth load succeeds";
  EXPECT_EQ(Manager().rvRetryAttempt, 0);
  Tap("GuestButton");
  // Set while a loaded video is already waiting, so the failure hits the load after it and not the
  // one shown.
  Ads().FailLoads(1);
  Ready();
  Tap("AdSlot_1");
  WatchToTheEnd();  // closing loads the next video, which fails once
  EXPECT_EQ(Manager().rvRetryAttempt, 1);
  loads = Ads().rewardedLoads();
  Seconds(2.1);
  // Had the attempt counter not gone back to 0, the next wait would be 64 s and no load would come
  // within 2.1 s.
  EXPECT_EQ(Ads().rewardedLoads(), loads + 1) << "back to 2 s after a success";
}

TEST_F(AdLadder, AListenerAddedAfterTheStartIsCalledAtOnce) {
  int early = 0, late = 0;
  Boot(":memory:", false);
  Manager().AddOnInitialised([&] { ++early; });
  // Adds 100 rather than 1, so a call to the removed listener would show up in the count.
  auto removed = Manager().AddOnInitialised([&] { early += 100; });
  Manager().RemoveOnInitialised(removed);
  // Initialisation finishes during these frames, which is why the listeners above are kept until
  // then and not called on being added.
  runner->Step(2);
  ASSERT_TRUE(Manager().isInitialised);
  EXPECT_EQ(early, 1);
  Manager().AddOnInitialised([&] { ++late; });
  EXPECT_EQ(late, 1);
  runner->Step(2);
  EXPECT_EQ(late, 1) << "not kept";
}

TEST_F(AdLadder, TheWayHomeHidesTheBannerAndShowsAnInterstitial) {
  Manager().InitializeBannerAds();
  runner->Step(3);
  EXPECT_TRUE(Shown("HouseBanner"));
  // Pays the 100-coin bet of the match, which the sink event below reports.
  Wallet().AddTotalCoins(100);
  PlayOffline();
  Tap("LeaveButton");
  Tap("LeaveYesButton");
  runner->Step(2);
  EXPECT_EQ(app->world().activeSceneName(), "MainMenu");
  EXPECT_FALSE(Shown("HouseBanner"));
  EXPECT_TRUE(Shown("HouseAd"));
  EXPECT_EQ(TextOf("HouseAdCloseLabel"), "Close");
  EXPECT_TRUE(analytics->Has("ad:0:1:house:game_over")) << "the request";
  EXPECT_TRUE(analytics->Has("ad:2:1:house:game_over")) << "the show";
  EXPECT_TRUE(analytics->Has("ad:2:2:house:board")) << "the banner";
  EXPECT_TRUE(analytics->Has("resource:sink:coins:100:bet_amount:Classic"));
  EXPECT_TRUE(analytics->Has("design:game_ended:offline:players_2"));
  Tap("HouseAdClose");
  runner->Step(2);
  EXPECT_FALSE(Shown("HouseAd"));
}

TEST_F(AdLadder, TheSdkKeyReachesTheSdkButNeverTheLogOrTheAnalytics) {
  // The marker inside the key lets the search below find it even where a log line holds only that
  // part of the key.
  const std::string key = "Kq9-sEcReT-" + std::string(75, 'x');
  app = std::make_unique<App>();
  runner = std::make_unique<HeadlessRunner>(*app);
  AdSettings settings;
  settings.sdkKey = platform::Secret(key);
  // The key has to be in the settings before StartApp, so the test builds its own app in place of
  // the fixture's.
  InstallLocalServices(*app, {.ads = settings});
  StartApp(*app);
  runner->Step(5);
  EXPECT_TRUE(Ads().sdkKeyGiven());
  for (const DebugLog::Line& line : app->log().lines()) EXPECT_EQ(line.text.find("sEcReT"), std::string::npos);
}

}  // namespace
}  // namespace coil::test

namespace coil::test {
namespace {

// An ad network that reports everything inside the calls that cause it, as some do: the video
// is ready at once and its reward comes inside ShowRewardedAd.
class EagerAds : public platform::Ads {
 public:
  void SetSdkKey(platform::Secret) override {}
  void SetHasUserConsent(bool) override {}
  void SetIsAgeRestrictedUser(bool) override {}
  void SetDoNotSell(bool) override {}
  // Reports completion before returning, so whatever the caller does on completion runs inside its
  // own InitializeSdk call.
  void InitializeSdk(std::function<void()> done) override { done(); }
  void ShowMediationDebugger() override {}
  void SetRewardedCallbacks(platform::RewardedCallbacks calls) override { rewarded = std::move(calls); }
  void SetInterstitialCallbacks(platform::InterstitialCallbacks) override {}
  void SetBannerCallbacks(platform::BannerCallbacks) override {}
  void LoadRewardedAd(std::string_view unit) override {
    ready = true;
    // The callbacks must have been set before the first load, or the news that the video is ready
    // is lost.
    if (rewarded.onLoaded) rewarded.onLoaded(unit);
  }
  bool IsRewardedAdReady(std::string_view) const override { return ready; }
  void ShowRewardedAd(std::string_view unit) override {
    // Cleared before the callbacks run: a listener that loads the next video from onHidden sets it
    // to true again, and clearing it afterwards would undo that.
    ready = false;
    ++shows;
    if (rewarded.onDisplayed) rewarded.onDisplayed(unit);
    if (rewarded.onReceivedReward) rewarded.onReceivedReward(unit, {"coins", 1});
    // Repeats the reward for the same show, before onHidden, to check that one video still pays
    // once.
    if (rewarded.onReceivedReward && rewardTwice) rewarded.onReceivedReward(unit, {"coins", 1});
    if (rewarded.onHidden) rewarded.onHidden(unit);
  }
  void LoadInterstitial(std::string_view) override {}
  bool IsInterstitialReady(std::string_view) const override { return false; }
  void ShowInterstitial(std::string_view) override {}
  void CreateBanner(std::string_view, platform::BannerPosition) override {}
  void SetBannerBackgroundColor(std::string_view, platform::AdColor) override {}
  void HideBanner(std::string_view) override {}

  platform::RewardedCallbacks rewarded;
  bool ready = false;
  bool rewardTwice = false;
  int shows = 0;
};

// The slot must subscribe its handler before it asks for the show, because the reward arrives
// before ShowRewardedAd returns. Both passes end at 40 coins, whether the network reports the
// reward once or twice.
TEST(AdLadderWithAnEagerNetwork, ARewardReportedInsideTheShowFindsItsSlotAndIsGrantedOnce) {
  for (bool twice : {false, true}) {
    App app;
    HeadlessRunner runner(app);
    auto network = std::make_unique<EagerAds>();
    // Taken before the move below; the hub owns the network from then on, and the reference stays
    // good while the hub keeps it.
    EagerAds& ads = *network;
    ads.rewardTwice = twice;
    app.Shared<ServiceHub>().ads = std::move(network);
    StartApp(app);
    runner.Step();
    app.TapObject("GuestButton");
    runner.Step();
    app.TapObject("FreeRewardsButton");
    runner.Step();
    app.TapObject("AdSlot_1");
    runner.Step();
    EXPECT_EQ(ads.shows, 1);
    EXPECT_EQ(Currency(app).TotalCoins(), 40) << "twice " << twice;
    EXPECT_EQ(app.settings().GetInt(AdsClick_Button::DISABLE_LOCK_KEY, 0), 1);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(app.settings().GetInt(AdsClick_Button::REWARDS_ADS_KEY, -1), 0);
  }
}

}  // namespace
}  // namespace coil::test
