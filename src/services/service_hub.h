#pragma once

#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/cloud_database.h"
#include "platform/game_services.h"
#include "platform/internet_clock.h"
#include "platform/purchase_store.h"
#include "platform/secret.h"
#include "platform/social.h"

namespace coil {

// The operator's ad account: settings, never code, and never logged.
struct AdSettings {
  platform::Secret sdkKey;
  std::string rvAdUnitId = "house-rewarded";
  std::string interAdUnitId = "house-interstitial";
  std::string bannerAdUnitId = "Banner";
  std::string adNetwork = "house";    // the label of every ad analytics event
};

// The outside services of one phone, installed by the program before the first scene is built
// (src/backends/local for the desktop and the tools). A service left unset is simply absent:
// the game runs on without it. app.Shared<ServiceHub>().
struct ServiceHub {
  std::unique_ptr<platform::Analytics> analytics;
  std::unique_ptr<platform::GameServices> gameServices;
  std::unique_ptr<platform::Ads> ads;
  std::unique_ptr<platform::PurchaseStore> purchaseStore;
  AdSettings adSettings;
  std::unique_ptr<platform::CloudDatabase> cloudDatabase;
  std::unique_ptr<platform::InternetClock> internetClock;
  // The social SDK; FacebookService is given it (and the access token) when it is installed.
  std::unique_ptr<platform::Social> social;
};

}  // namespace coil
