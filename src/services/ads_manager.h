#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/world/component.h"
#include "platform/ads.h"
#include "platform/analytics.h"

namespace coil {

// The one object that talks to the ad SDK: starts it, keeps a rewarded video and an
// interstitial loaded (retrying failed loads after 2, 4, ... 64 seconds), shows them, and
// reports every step to analytics. Made with the menu, kept across scene loads (a later copy
// destroys itself). app.Instance<AdsManager>().
class AdsManager : public Component {
 public:
  static constexpr int MAX_RETRY_EXPONENT = 6;  // 2^6 = 64 seconds

  // Called when the player has earned a rewarded video's reward; whoever asks for the video
  // adds its handler first.
  Signal<> rewardedAdCompleted;
  std::string rvAdUnitId;
  std::string interAdUnitId;
  std::string bannerAdUnitId = "Banner";
  int rvRetryAttempt = 0;
  int interRetryAttempt = 0;
  bool isInitialised = false;

  void ShowRewardedAd();
  void ShowInterstitial();
  void InitializeBannerAds();
  void ShowBanner() {}
  void HideBanner();
  void ShowMediationDebugger();

  // OnInitialised: a listener added once the SDK is ready runs at once and is not kept.
  Signal<>::Id AddOnInitialised(std::function<void()> listener, LifeToken::Watch owner = {});
  void RemoveOnInitialised(Signal<>::Id id);

  // A rewarded video is on screen (shown and not yet closed).
  bool rewardedShowing() const { return rewardedShowing_; }
  // Seconds before the next load after `attempt` consecutive failures: 2^min(6, attempt).
  static double RetryDelay(int attempt);

 protected:
  void Awake() override;

 private:
  platform::Ads* Sdk() const;
  void OnSdkInitialised();
  void SetUpRewarded();
  void SetUpInterstitial();
  void Analytics(platform::AdAction action, platform::AdType type);
  void Load(bool rewarded);
  void LoadAfter(double seconds, bool rewarded);
  platform::InterstitialCallbacks FormatCallbacks(bool rewarded);

  Signal<> onInitialised_;
  std::string adNetwork_;
  bool rewardedShowing_ = false;
};

}  // namespace coil
