#pragma once

// The ad mediation SDK as the advertising manager uses it: rewarded videos, interstitials and a
// banner, each addressed by an ad unit identifier. src/backends/local implements it with house
// ads that can be told to fail.
//
// Threading: call on the main thread. Every callback runs on the main thread, from the
// implementation's per-frame dispatch, never inside the call that caused it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/secret.h"

namespace coil::platform {

struct AdError {
  int code = 0;
  std::string message;  // for the debug log
};

// What a rewarded video grants by the ad network's own account; the game grants its own reward.
struct AdReward {
  std::string label;
  int amount = 0;
};

using AdUnitCallback = std::function<void(std::string_view adUnitId)>;
using AdErrorCallback = std::function<void(std::string_view adUnitId, const AdError& error)>;

// Interstitials. Unset members are simply not called.
struct InterstitialCallbacks {
  AdUnitCallback onLoaded;
  AdErrorCallback onLoadFailed;     // nothing is retried by the SDK: the caller reloads
  AdUnitCallback onDisplayed;
  AdUnitCallback onClicked;
  AdUnitCallback onHidden;          // the player closed it; the shown ad is used up
  AdErrorCallback onDisplayFailed;  // the loaded ad is used up as well
};

// Rewarded videos: the interstitial callbacks plus the reward. The reward comes before
// onHidden, once per video watched to its end, and never for a video closed early.
struct RewardedCallbacks : InterstitialCallbacks {
  std::function<void(std::string_view adUnitId, const AdReward& reward)> onReceivedReward;
};

struct BannerCallbacks {
  AdUnitCallback onLoaded;
  AdUnitCallback onClicked;
};

enum class BannerPosition { TopCenter };

struct AdColor {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1
};

class Ads {
 public:
  virtual ~Ads() = default;

  // ---- start-up: settings first, then InitializeSdk ----
  // The operator's SDK key: a secret.
  virtual void SetSdkKey(Secret sdkKey) = 0;
  virtual void SetHasUserConsent(bool granted) = 0;
  virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
  virtual void SetDoNotSell(bool doNotSell) = 0;
  // `onInitialized` runs once, when the SDK is ready to load ads.
  virtual void InitializeSdk(std::function<void()> onInitialized) = 0;
  virtual void ShowMediationDebugger() = 0;

  // ---- callbacks; setting them again replaces the earlier ones ----
  virtual void SetRewardedCallbacks(RewardedCallbacks callbacks) = 0;
  virtual void SetInterstitialCallbacks(InterstitialCallbacks callbacks) = 0;
  virtual void SetBannerCallbacks(BannerCallbacks callbacks) = 0;

  // ---- full-screen formats; one ad at a time per unit. Show does nothing unless ready ----
  virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
  virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
  virtual void ShowRewardedAd(std::string_view adUnitId) = 0;
  virtual void LoadInterstitial(std::string_view adUnitId) = 0;
  virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
  virtual void ShowInterstitial(std::string_view adUnitId) = 0;

  // ---- banner: it appears once loaded and stays until hidden ----
  virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(std::string_view adUnitId, AdColor color) = 0;
  // Hiding a banner never created does nothing.
  virtual void HideBanner(std::string_view adUnitId) = 0;
};

}  // namespace coil::platform
