#pragma once

#include <filesystem>

#include "backends/local/local_game_services.h"
#include "services/service_hub.h"

namespace coil {

class App;
class HouseAds;
class JsonLinesAnalytics;
class LocalPurchaseStore;

// What the stand-ins of one phone are told: where analytics lines go, how the core's start ends.
struct LocalServiceOptions {
  std::filesystem::path analyticsFile;  // empty: kept in memory only
  GameServicesOutcome gameServices = GameServicesOutcome::Succeed;
  bool wallClockTimes = false;  // analytics lines carry the UTC time (the game); else none (tools, tests)
  AdSettings ads;
};

// Installs the desktop's outside services into the phone's ServiceHub. Call once per App,
// before the first scene is built.
void InstallLocalServices(App& app, const LocalServiceOptions& options);

// The phone's analytics SDK when it is the local one, else null.
JsonLinesAnalytics* LocalAnalytics(App& app);
HouseAds* LocalAds(App& app);
LocalPurchaseStore* LocalStore(App& app);

// The ad account's settings from the environment: COILRUSH_AD_SDK_KEY, COILRUSH_AD_REWARDED_UNIT,
// COILRUSH_AD_INTERSTITIAL_UNIT, COILRUSH_AD_BANNER_UNIT, COILRUSH_AD_NETWORK. Absent ones keep
// the house ads' defaults.
AdSettings AdSettingsFromEnvironment();

}  // namespace coil
