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

Routine Delayed(double seconds, std::function<void()> call) {
  co_await WaitForRealSeconds(seconds);
  call();
}
}  // namespace

double AdsManager::RetryDelay(int attempt) { return std::pow(2.0, std::min(MAX_RETRY_EXPONENT, attempt)); }

platform::Ads* AdsManager::Sdk() const { return app().Shared<ServiceHub>().ads.get(); }

void AdsManager::Awake() {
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
  if (!sdk) return;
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
  isInitialised = true;
  // Taken first: a listener may add another, which then runs at once.
  Signal<> listeners = std::move(onInitialised_);
  onInitialised_.Clear();
  listeners.Invoke();
}

Signal<>::Id AdsManager::AddOnInitialised(std::function<void()> listener, LifeToken::Watch owner) {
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
  StartCoroutine(Delayed(seconds, [this, rewarded] {
    platform::Ads* sdk = Sdk();
    if (!sdk) return;
    if (rewarded) {
      sdk->LoadRewardedAd(rvAdUnitId);
    } else {
      sdk->LoadInterstitial(interAdUnitId);
    }
  }));
}

void AdsManager::SetUpRewarded() {
  platform::Ads* sdk = Sdk();
  LifeToken::Watch alive = Watcher();
  auto guard = [alive](auto call) {
    return [alive, call](auto&&... args) {
      if (!alive.expired()) call(args...);
    };
  };
  platform::RewardedCallbacks calls;
  calls.onLoaded = guard([this](std::string_view) {
    Analytics(AdAction::Loaded, AdType::RewardedVideo);
    rvRetryAttempt = 0;
  });
  calls.onLoadFailed = guard([this](std::string_view, const platform::AdError& error) {
    ++rvRetryAttempt;
    app().log().Log("AdsManager: rewarded load failed (" + error.message + "), retry in " +
                    std::to_string(static_cast<int>(RetryDelay(rvRetryAttempt))) + " s");
    LoadAfter(RetryDelay(rvRetryAttempt), true);
  });
  calls.onDisplayed = guard([this](std::string_view) { Analytics(AdAction::Show, AdType::RewardedVideo); });
  calls.onClicked = guard([this](std::string_view) { Analytics(AdAction::Clicked, AdType::RewardedVideo); });
  calls.onHidden = guard([this](std::string_view) {
    rewardedShowing_ = false;
    if (platform::Ads* ads = Sdk()) ads->LoadRewardedAd(rvAdUnitId);
  });
  calls.onDisplayFailed = guard([this](std::string_view, const platform::AdError&) {
    rewardedShowing_ = false;
    Analytics(AdAction::FailedShow, AdType::RewardedVideo);
    if (platform::Ads* ads = Sdk()) ads->LoadRewardedAd(rvAdUnitId);
  });
  calls.onReceivedReward = guard([this](std::string_view, const platform::AdReward&) {
    Analytics(AdAction::RewardReceived, AdType::RewardedVideo);
    rewardedAdCompleted.Invoke();
  });
  sdk->SetRewardedCallbacks(std::move(calls));
  sdk->LoadRewardedAd(rvAdUnitId);
}

void AdsManager::SetUpInterstitial() {
  platform::Ads* sdk = Sdk();
  LifeToken::Watch alive = Watcher();
  auto guard = [alive](auto call) {
    return [alive, call](auto&&... args) {
      if (!alive.expired()) call(args...);
    };
  };
  platform::InterstitialCallbacks calls;
  calls.onLoaded = guard([this](std::string_view) {
    Analytics(AdAction::Loaded, AdType::Interstitial);
    interRetryAttempt = 0;
  });
  calls.onLoadFailed = guard([this](std::string_view, const platform::AdError&) {
    ++interRetryAttempt;
    LoadAfter(RetryDelay(interRetryAttempt), false);
  });
  calls.onDisplayed = guard([this](std::string_view) { Analytics(AdAction::Show, AdType::Interstitial); });
  calls.onClicked = guard([this](std::string_view) { Analytics(AdAction::Clicked, AdType::Interstitial); });
  calls.onHidden = guard([this](std::string_view) {
    if (platform::Ads* ads = Sdk()) ads->LoadInterstitial(interAdUnitId);
  });
  calls.onDisplayFailed = guard([this](std::string_view, const platform::AdError&) {
    Analytics(AdAction::FailedShow, AdType::Interstitial);
    if (platform::Ads* ads = Sdk()) ads->LoadInterstitial(interAdUnitId);
  });
  sdk->SetInterstitialCallbacks(std::move(calls));
  sdk->LoadInterstitial(interAdUnitId);
}

void AdsManager::ShowRewardedAd() {
  app().log().Log("show rewarded");
  Analytics(AdAction::Request, AdType::RewardedVideo);
  platform::Ads* sdk = Sdk();
  if (sdk && isInitialised && !rewardedShowing_ && sdk->IsRewardedAdReady(rvAdUnitId)) {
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
    if (!alive.expired()) Analytics(AdAction::Show, AdType::Banner);
  };
  calls.onClicked = [this, alive](std::string_view) {
    if (!alive.expired()) Analytics(AdAction::Clicked, AdType::Banner);
  };
  sdk->SetBannerCallbacks(std::move(calls));
  sdk->CreateBanner(bannerAdUnitId, platform::BannerPosition::TopCenter);
  sdk->SetBannerBackgroundColor(bannerAdUnitId, {1, 0, 0, 0});
}

void AdsManager::HideBanner() {
  app().log().Log("hide banner");
  if (platform::Ads* sdk = Sdk()) sdk->HideBanner(bannerAdUnitId);
}

void AdsManager::ShowMediationDebugger() {
  AddOnInitialised([this] {
    if (platform::Ads* sdk = Sdk()) sdk->ShowMediationDebugger();
  }, Watcher());
}

}  // namespace coil
