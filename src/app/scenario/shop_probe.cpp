/*
 * Reads the economy's state out of a running App and returns it as JSON for the dump. ShopState
 * gathers four sections from the settings store, the shared launch data and the live scene
 * objects, and AnalyticsLines returns the tail of the analytics log separately. Objects that may
 * not exist at the moment are looked up first, and their keys are left out when they are missing,
 * so a reader must allow for absent keys.
 */
#include "app/scenario/shop_probe.h"

#include "backends/local/house_ads.h"
#include "backends/local/json_lines_analytics.h"
#include "backends/local/local_purchase_store.h"
#include "backends/local/local_services.h"
#include "engine/app/app.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "frontend/loadout.h"
#include "scenes/match_launch.h"
#include "frontend/sound_switches.h"
#include "match/sound_manager.h"
#include "frontend/ads_click_button.h"
#include "services/ads_manager.h"
#include "services/game_analytics.h"

namespace coil::probe {

Json AnalyticsLines(App& app, std::size_t count) {
  Json lines = Json::array();
  JsonLinesAnalytics* analytics = LocalAnalytics(app);
  if (!analytics) return lines;
  const auto& all = analytics->lines();
  // Comparing before subtracting keeps the unsigned difference from wrapping. With 10 lines and a
  // count of 3 the loop starts at 7; with 2 lines it starts at 0.
  std::size_t first = all.size() > count ? all.size() - count : 0;
  // The final false turns off exceptions: a line that is not valid JSON becomes a discarded value
  // instead of ending the dump.
  for (std::size_t i = first; i < all.size(); ++i) lines.push_back(Json::parse(all[i], nullptr, false));
  return lines;
}

namespace {
Json Stock(App& app) {
  // Read without creating keys, as the dump never does.
  Json stock = Json::object();
  for (int id = 1; id <= PowerupLoadout::KINDS; ++id) {
    stock[std::string(PowerupWord(id))] = app.settings().GetInt(Currency::StockKey(id), 0);
  }
  return stock;
}

Json Loadout(App& app) {
  Json loadout{{"addedPowerups", app.Shared<LaunchedMatch>().powerups}};
  PowerupLoadout* panel = app.world().FindObjectOfType<PowerupLoadout>(true);
  // Without the panel only addedPowerups is reported; the slots and texts exist just while the
  // panel does.
  if (!panel) return loadout;
  loadout["slots"] = {panel->powerOne, panel->powerTwo, panel->powerThree};
  Json counts = Json::array();
  // A missing text still adds an empty string, so positions in the array keep matching those in
  // the panel.
  for (Text* text : panel->powerupCount) counts.push_back(text ? text->text : "");
  loadout["countTexts"] = counts;
  Json chest = Json::array();
  for (Text* text : panel->chestPowerupCount) chest.push_back(text ? text->text : "");
  loadout["chestTexts"] = chest;
  return loadout;
}

Json Ads(App& app) {
  int lock = app.settings().GetInt(AdsClick_Button::DISABLE_LOCK_KEY, 0);
  // The slot is reported counting from 1, as the script's `watch` command does: an OpenSlot result
  // of 0 shows as 1.
  Json ads{{"disableLock", lock},
           {"rewardsAds", app.settings().GetInt(AdsClick_Button::REWARDS_ADS_KEY, 0)},
           {"openSlot", AdsClick_Button::OpenSlot(lock) + 1}};
  if (AdsManager* manager = app.Instance<AdsManager>()) {
    ads["isInitialised"] = manager->isInitialised;
    ads["rvRetryAttempt"] = manager->rvRetryAttempt;
    ads["interRetryAttempt"] = manager->interRetryAttempt;
    ads["rewardedShowing"] = manager->rewardedShowing();
    // Needs both objects: the manager holds the ad unit id and the house ads know whether that
    // unit is ready.
    if (HouseAds* house = LocalAds(app)) ads["rewardedReady"] = house->IsRewardedAdReady(manager->rvAdUnitId);
  }
  if (HouseAds* house = LocalAds(app)) ads["cardShown"] = house->cardShown();
  return ads;
}

Json Sound(App& app) {
  // MusicMute is null while its key has never been stored, which keeps that case apart from a
  // stored value. Vibrate instead reads as 1 when its key is missing.
  Json sound{{"MusicMute", app.settings().HasKey(SoundManager::MUSIC_MUTE_KEY)
                               ? Json(app.settings().GetString(SoundManager::MUSIC_MUTE_KEY))
                               : Json(nullptr)},
             {"Vibrate", app.settings().GetInt(SoundSwitches::VIBRATE_KEY, 1)},
             {"vibrations", app.screen().vibrations}};
  if (SoundManager* manager = app.Instance<SoundManager>()) sound["muteMusic"] = manager->muteMusic;
  return sound;
}
}  // namespace

Json ShopState(App& app) {
  Json shop{{"stock", Stock(app)}, {"loadout", Loadout(app)}, {"ads", Ads(app)}, {"sound", Sound(app)}};
  if (LocalPurchaseStore* store = LocalStore(app)) shop["purchaseDialog"] = store->dialogShown();
  return shop;
}

}  // namespace coil::probe
