/*
 * Builds the desktop versions of analytics, game services, ads and the purchase store, and hands
 * their ownership to the app's ServiceHub. Those that work frame by frame are also registered with
 * the app, which then calls on the same objects the hub holds. The Local functions fetch them back
 * from the hub by their concrete type.
 */
#include "backends/local/local_services.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "backends/local/house_ads.h"
#include "backends/local/json_lines_analytics.h"
#include "backends/local/local_purchase_store.h"
#include "frontend/iap_manager.h"
#include "engine/app/app.h"
#include "services/service_hub.h"

namespace coil {

namespace {
std::string UtcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // The text takes 20 characters plus the terminator, within the 32 of the buffer.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}
}  // namespace

void InstallLocalServices(App& app, const LocalServiceOptions& options) {
  ServiceHub& hub = app.Shared<ServiceHub>();
  JsonLinesOptions lines;
  lines.file = options.analyticsFile;
  if (options.wallClockTimes) lines.timestamp = UtcNow;
  lines.log = [&app](const std::string& line) { app.log().LogWarning(line); };
  hub.analytics = std::make_unique<JsonLinesAnalytics>(std::move(lines));

  auto core = std::make_unique<LocalGameServices>(options.gameServices);
  // Registered before the move, which leaves core null. The object itself stays where it is, so
  // the reference remains good.
  app.AddService(*core);
  hub.gameServices = std::move(core);

  hub.adSettings = options.ads;
  auto ads = std::make_unique<HouseAds>(app);
  app.AddService(*ads);
  hub.ads = std::move(ads);

  auto store = std::make_unique<LocalPurchaseStore>(app);
  std::vector<platform::Product> products;
  // The store refuses products it was not given, so the list comes from the same packs the game's
  // own shop uses.
  for (const StorePack& pack : IapManager::PACKS) products.push_back({pack.productId});
  store->Initialize(std::move(products));
  app.AddService(*store);
  hub.purchaseStore = std::move(store);
}

// Null when the hub holds another kind of ads or none, so callers must check.
HouseAds* LocalAds(App& app) { return dynamic_cast<HouseAds*>(app.Shared<ServiceHub>().ads.get()); }

LocalPurchaseStore* LocalStore(App& app) {
  return dynamic_cast<LocalPurchaseStore*>(app.Shared<ServiceHub>().purchaseStore.get());
}

AdSettings AdSettingsFromEnvironment() {
  AdSettings settings;
  auto read = [](const char* name, std::string& into) {
    // An empty variable counts as absent and leaves the default in place.
    if (const char* value = std::getenv(name); value && *value) into = value;
  };
  std::string key;
  read("COILRUSH_AD_SDK_KEY", key);
  if (!key.empty()) settings.sdkKey = platform::Secret(std::move(key));
  read("COILRUSH_AD_REWARDED_UNIT", settings.rvAdUnitId);
  read("COILRUSH_AD_INTERSTITIAL_UNIT", settings.interAdUnitId);
  read("COILRUSH_AD_BANNER_UNIT", settings.bannerAdUnitId);
  read("COILRUSH_AD_NETWORK", settings.adNetwork);
  return settings;
}

JsonLinesAnalytics* LocalAnalytics(App& app) {
  return dynamic_cast<JsonLinesAnalytics*>(app.Shared<ServiceHub>().analytics.get());
}

}  // namespace coil
