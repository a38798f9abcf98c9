#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/frame_service.h"
#include "platform/ads.h"

namespace coil {

class App;
class GameObject;
class Text;

// Our own ads in place of an ad network: a full-screen card of our own art ("HouseAd") with a
// countdown ("HouseAdCountdown") and a close button ("HouseAdClose"). A rewarded video earns
// its reward when the countdown ends; closing it before gives nothing. Loads complete at the
// next frame and can be told to fail. Every callback runs from Dispatch.
class HouseAds : public platform::Ads, public FrameService {
 public:
  static constexpr double REWARDED_SECONDS = 5;      // the countdown of a rewarded video

  explicit HouseAds(App& app) : app_(app) {}

  void SetSdkKey(platform::Secret sdkKey) override { sdkKey_ = std::move(sdkKey); }
  void SetHasUserConsent(bool granted) override { consent_ = granted; }
  void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
  void SetDoNotSell(bool doNotSell) override { doNotSell_ = doNotSell; }
  void InitializeSdk(std::function<void()> onInitialized) override;
  void ShowMediationDebugger() override;

  void SetRewardedCallbacks(platform::RewardedCallbacks callbacks) override { rewarded_ = std::move(callbacks); }
  void SetInterstitialCallbacks(platform::InterstitialCallbacks callbacks) override { inter_ = std::move(callbacks); }
  void SetBannerCallbacks(platform::BannerCallbacks callbacks) override { banner_ = std::move(callbacks); }

  void LoadRewardedAd(std::string_view adUnitId) override { Load(adUnitId, true); }
  bool IsRewardedAdReady(std::string_view adUnitId) const override;
  void ShowRewardedAd(std::string_view adUnitId) override { Show(adUnitId, true); }
  void LoadInterstitial(std::string_view adUnitId) override { Load(adUnitId, false); }
  bool IsInterstitialReady(std::string_view adUnitId) const override;
  void ShowInterstitial(std::string_view adUnitId) override { Show(adUnitId, false); }

  void CreateBanner(std::string_view adUnitId, platform::BannerPosition position) override;
  void SetBannerBackgroundColor(std::string_view, platform::AdColor color) override { bannerColor_ = color; }
  void HideBanner(std::string_view adUnitId) override;

  void Dispatch() override;
  bool HasPendingWork() const override { return !queue_.empty() || card_ != nullptr; }

  // The next `count` loads of each format fail as they complete (for tests and for trying the
  // retries by hand); -1: all of them, 0: none.
  void FailLoads(int count) { failLoads_[0] = failLoads_[1] = count; }
  // The player's close tap on the card.
  void Close();
  bool cardShown() const { return card_ != nullptr; }
  // The card's countdown has ended: a rewarded video has earned its reward.
  bool cardWatched() const { return card_ != nullptr && shown_.watched; }
  bool sdkKeyGiven() const { return !sdkKey_.Empty(); }
  // Loads asked for so far, rewarded and interstitial.
  int rewardedLoads() const { return loadsAsked_[0]; }
  int interstitialLoads() const { return loadsAsked_[1]; }

 private:
  struct Card {
    std::string unit;
    bool rewarded = false;
    double endsAt = 0;  // unscaled seconds
    bool watched = false;
  };
  void Load(std::string_view unit, bool rewarded);
  void Show(std::string_view unit, bool rewarded);
  void Later(std::function<void()> call) { queue_.push_back(std::move(call)); }
  void BuildCard();
  void UpdateCard();
  void CloseCard();

  App& app_;
  platform::Secret sdkKey_;
  bool consent_ = false, ageRestricted_ = false, doNotSell_ = false;
  bool initialised_ = false;
  platform::RewardedCallbacks rewarded_;
  platform::InterstitialCallbacks inter_;
  platform::BannerCallbacks banner_;
  std::map<std::string, bool, std::less<>> readyRewarded_, readyInter_;
  int failLoads_[2] = {0, 0};  // rewarded, interstitial
  int loadsAsked_[2] = {0, 0};
  std::vector<std::function<void()>> queue_;
  Card shown_;
  GameObject* card_ = nullptr;
  Text* countdown_ = nullptr;
  Text* closeLabel_ = nullptr;
  GameObject* bannerObject_ = nullptr;
  platform::AdColor bannerColor_;
};

}  // namespace coil
