/*
 * Runs rewarded, interstitial and banner ads through the platform's SDK and reports their events
 * to analytics. Awake starts the SDK, and its answer installs the callbacks of both full-screen
 * formats and loads the first ad of each. From then on the callbacks keep the cycle going: a
 * hidden or failed display loads the next ad, and a failed load is retried after a growing wait.
 * The SDK may be absent, and its callbacks may come after this component has gone, so both are
 * checked.
 */
#include "services/ads_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/app/app.h"
#include "services/game_analytics.h"
#include "services/service_hub.h"

namespace coil {

using platform::AdAction;
using platform::AdType;

namespace {
const char* Placement(AdType type) {
  switch (type) {
    case AdType::RewardedVideo: return "main_menu";
    case AdType::Interstitial: return "game_over";
    case AdType::Banner: return "board";
  }
  return "";
}

// Both parameters are taken by value because the coroutine outlives the caller's statement and
// must hold its own copy of the call.
Routine Delayed(double seconds, std::function<void()> call) {
  co_await WaitForRealSeconds(seconds);
  call();
}
}  // namespace

// The wait doubles with each failure: 2 s after the first, 8 s after the third, then constant once
// the exponent reaches its cap.
double AdsManager::RetryDelay(int attempt) { return std::pow(2.0, std::min(MAX_RETRY_EXPONENT, attempt)); }

platform::Ads* AdsManager::Sdk() const { return app().Shared<ServiceHub>().ads.get(); }

void AdsManager::Awake() {
  // A later instance removes itself before it touches the SDK, so the first one keeps its
  // callbacks and its loaded ads.
  if (AdsManager* existing = app().Instance<AdsManager>(); existing && existing != this) {
    world().Destroy(gameObject());
    return;
  }
  app().SetInstance<AdsManager>(this);
  world().DontDestroyOnLoad(gameObject());
  const AdSettings& settings = app().Shared<ServiceHub>().adSettings;
  rvAdUnitId = settings.rvAdUnitId;
  interAdUnitId = settings.interAdUnitId;
  bannerAdUnitId = settings.bannerAdUnitId;
  adNetwork_ = settings.adNetwork;
  platform::Ads* sdk = Sdk();
  // Without an SDK the manager stays registered but never becomes initialised, so the Show methods
  // only report their request.
  if (!sdk) return;
  // The key and the privacy settings go in before InitializeSdk, so that they hold from the start.
  sdk->SetSdkKey(settings.sdkKey);
  sdk->SetHasUserConsent(true);
  sdk->SetIsAgeRestrictedUser(false);
  sdk->SetDoNotSell(true);
  sdk->InitializeSdk([this, alive = Watcher()] {
    if (!alive.expired()) OnSdkInitialised();
  });
  app().log().Log("AdsManager: initialisation requested");
}

void AdsManager::OnSdkInitialised() {
  app().log().Log("AdsManager: initialised");
  SetUpRewarded();
  SetUpInterstitial();
  // Set before the listeners run, so that one added by a listener is called at once and not put in
  // a list that has already been taken.
  isInitialised = true;
  // Taken first: a listener may add another, which then runs at once.
  Signal<> listeners = std::move(onInitialised_);
  onInitialised_.Clear();
  listeners.Invoke();
}

Signal<>::Id AdsManager::AddOnInitialised(std::function<void()> listener, LifeToken::Watch owner) {
  // A late listener runs inside this call. The 0 returned means that nothing was registered and
  // nothing needs removing.
  if (isInitialised) {
    if (listener) listener();
    return 0;
  }
  return onInitialised_.Add(std::move(listener), std::move(owner));
}

void AdsManager::RemoveOnInitialised(Signal<>::Id id) {
  if (!isInitialised) onInitialised_.Remove(id);
}

void AdsManager::Analytics(AdAction action, AdType type) {
  GameAnalytics(app()).Ad(action, type, adNetwork_, Placement(type));
}

void AdsManager::LoadAfter(double seconds, bool rewarded) {
  StartCoroutine(Delayed(seconds, [this, rewarded] { Load(rewarded); }));
}

void AdsManager::Load(bool rewarded) {
  platform::Ads* sdk = Sdk();
  if (!sdk) return;
  if (rewarded) {
    sdk->LoadRewardedAd(rvAdUnitId);
  } else {
    sdk->LoadInterstitial(interAdUnitId);
  }
}

// What both full-screen formats do on each report, each with its own retry counter.
platform::InterstitialCallbacks AdsManager::FormatCallbacks(bool rewarded) {
  LifeToken::Watch alive = Watcher();
  // Wraps a handler so that it does nothing once the component is gone. It accepts any arguments,
  // as some reports bring one and others two.
  auto guard = [alive](auto call) {
    return [alive, call](auto&&... args) {
      if (!alive.expired()) call(args...);
    };
  };
  AdType type = rewarded ? AdType::RewardedVideo : AdType::Interstitial;
  // Points into this object, so the handlers may follow it only behind the guard.
  int* retry = rewarded ? &rvRetryAttempt : &interRetryAttempt;
  platform::InterstitialCallbacks calls;
  calls.onLoaded = guard([this, type, retry](std::string_view) {
    Analytics(AdAction::Loaded, type);
    *retry = 0;
  });
  calls.onLoadFailed = guard([this, rewarded, retry](std::string_view, const platform::AdError& error) {
    // Raised before the delay is computed, so the first failure waits RetryDelay(1), 2 seconds. A
    // successful load sets it back to 0.
    ++*retry;
    app().log().Log(std::string("AdsManager: ") + (rewarded ? "rewarded" : "interstitial") + " load failed (" +
                    error.message + "), retry in " + std::to_string(static_cast<int>(RetryDelay(*retry))) + " s");
    LoadAfter(RetryDelay(*retry), rewarded);
  });
  calls.onDisplayed = guard([this, type](std::string_view) { Analytics(AdAction::Show, type); });
  calls.onClicked = guard([this, type](std::string_view) { Analytics(AdAction::Clicked, type); });
  calls.onHidden = guard([this, rewarded](std::string_view) {
    if (rewarded) rewardedShowing_ = false;
    Load(rewarded);
  });
  calls.onDisplayFailed = guard([this, rewarded, type](std::string_view, const platform::AdError&) {
    if (rewarded) rewardedShowing_ = false;
    Analytics(AdAction::FailedShow, type);
    Load(rewarded);
  });
  return calls;
}

void AdsManager::SetUpRewarded() {
  platform::RewardedCallbacks calls;
  // Rewarded ads share the interstitial handlers through their base class; only the reward itself
  // is added below.
  static_cast<platform::InterstitialCallbacks&>(calls) = FormatCallbacks(true);
  calls.onReceivedReward = [this, alive = Watcher()](std::string_view, const platform::AdReward&) {
    if (alive.expired()) return;
    Analytics(AdAction::RewardReceived, AdType::RewardedVideo);
    rewardedAdCompleted.Invoke();
  };
  Sdk()->SetRewardedCallbacks(std::move(calls));
  Load(true);
}

void AdsManager::SetUpInterstitial() {
  Sdk()->SetInterstitialCallbacks(FormatCallbacks(false));
  Load(false);
}

void AdsManager::ShowRewardedAd() {
  app().log().Log("show rewarded");
  Analytics(AdAction::Request, AdType::RewardedVideo);
  platform::Ads* sdk = Sdk();
  // A request made while a video is showing skips this block and leaves the handlers waiting for
  // that video in place.
  if (sdk && isInitialised && !rewardedShowing_ && sdk->IsRewardedAdReady(rvAdUnitId)) {
    // Set before the SDK is called, so that a failure reported during the call can clear it and is
    // not overwritten afterwards.
    rewardedShowing_ = true;
    sdk->ShowRewardedAd(rvAdUnitId);
    return;
  }
  // Nothing to show: no handler waiting now may ever fire for a later video.
  if (!rewardedShowing_) rewardedAdCompleted.Clear();
}

void AdsManager::ShowInterstitial() {
  app().log().Log("show inter");
  Analytics(AdAction::Request, AdType::Interstitial);
  platform::Ads* sdk = Sdk();
  if (sdk && isInitialised && sdk->IsInterstitialReady(interAdUnitId)) sdk->ShowInterstitial(interAdUnitId);
}

void AdsManager::InitializeBannerAds() {
  platform::Ads* sdk = Sdk();
  if (!sdk) return;
  LifeToken::Watch alive = Watcher();
  platform::BannerCallbacks calls;
  calls.onLoaded = [this, alive](std::string_view) {
    // For a banner a completed load is reported as a showing.
    if (!alive.expired()) Analytics(AdAction::Show, AdType::Banner);
  };
  calls.onClicked = [this, alive](std::string_view) {
    if (!alive.expired()) Analytics(AdAction::Clicked, AdType::Banner);
  };
  // Installed before the banner is created, so that its first load is not missed.
  sdk->SetBannerCallbacks(std::move(calls));
  sdk->CreateBanner(bannerAdUnitId, platform::BannerPosition::TopCenter);
  sdk->SetBannerBackgroundColor(bannerAdUnitId, {1, 0, 0, 0});
}

void AdsManager::HideBanner() {
  app().log().Log("hide banner");
  if (platform::Ads* sdk = Sdk()) sdk->HideBanner(bannerAdUnitId);
}

void AdsManager::ShowMediationDebugger() {
  // Opens at once when the SDK is ready, otherwise as soon as it is.
  AddOnInitialised([this] {
    if (platform::Ads* sdk = Sdk()) sdk->ShowMediationDebugger();
  }, Watcher());
}

}  // namespace coil
