/*
 * Turns the stored player data, the shared services and objects found by name in the scene into
 * three separate JSON snapshots: profile, rewards and cloud save. The small helpers settle how a
 * gap is reported, so null usually means that the key, object or service does not exist, while
 * false means that it exists but is hidden or unset. The three builders share no state and can be
 * called in any order; each reads the app as it stands at that moment.
 */
#include "app/scenario/login_probe.h"

#include "backends/local/memory_cloud_database.h"
#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "frontend/cloud_firestore.h"
#include "frontend/reward_manager.h"
#include "frontend/reward_timer.h"
#include "match/player_profile.h"
#include "platform/facebook_service.h"
#include "services/service_hub.h"

namespace coil::probe {

namespace {

// A stored value as it stands, null when absent (reading never creates a key).
Json IntOrNull(App& app, const char* key) {
  // HasKey is asked first because GetInt alone would give 0 for a missing key, which a stored 0
  // gives as well.
  return app.settings().HasKey(key) ? Json(app.settings().GetInt(key, 0)) : Json(nullptr);
}
Json TextOrNull(App& app, const char* key) {
  return app.settings().HasKey(key) ? Json(app.settings().GetString(key, "")) : Json(nullptr);
}

// Hidden objects are searched too, so an object that exists but is inactive gives false, and null
// is left for a name nothing in the world has.
Json Shown(App& app, const char* name) {
  GameObject* object = app.world().FindObject(name, true);
  return object ? Json(object->activeInHierarchy()) : Json(nullptr);
}

// Each alternative is matched by its exact type, so a stored integer 1 stays the number 1 and does
// not turn into true. A value holding none of the four becomes null.
Json FieldJson(const platform::FieldValue& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

}  // namespace

Json ProfileState(App& app) {
  FacebookService& social = app.Shared<FacebookService>();
  const bool loggedIn = social.IsLoggedIn();
  // Unlike the reward keys, a missing key here reads as its default: with no avatar stored,
  // avatarId is NO_AVATAR, not null. welcomeReward is true just for a stored 1, so 0 and an absent
  // key both read false.
  Json profile = {
      {"avatarId", app.settings().GetInt(PlayerProfile::AVATAR_ID_KEY, PlayerProfile::NO_AVATAR)},
      {"guestName", app.settings().GetString(PlayerProfile::GUEST_NAME_KEY, "")},
      {"socialName", app.settings().GetString(PlayerProfile::SOCIAL_NAME_KEY, "")},
      {"facebookId", app.settings().GetString(PlayerProfile::FACEBOOK_ID_KEY, "")},
      {"welcomeReward", app.settings().GetInt(PlayerProfile::WELCOME_REWARD_KEY, 0) == 1},
      {"loggedIn", loggedIn},
      {"socialReady", social.IsInitialized()},
      {"cachedPictures", social.profilePicturesCache.size()},
  };
  GameObject* name = app.world().FindObject("PlayerNameText", true);
  GameObject* picture = app.world().FindObject("AvatarImage", true);
  // Both the object and its component have to be there; if either is missing the field is null.
  // The text is read even while the object is hidden, so homeShown has to be checked as well to
  // know what the player sees.
  profile["homeName"] = name && name->GetComponent<Text>() ? Json(name->GetComponent<Text>()->text) : Json(nullptr);
  profile["homePicture"] = picture && picture->GetComponent<Image>() ? Json(picture->GetComponent<Image>()->sprite) : Json(nullptr);
  GameObject* status = app.world().FindObject("FbLoginStatus", true);
  // The status text counts only while it is on screen; a hidden one gives null, so text left over
  // from an earlier login is not reported.
  profile["status"] = status && status->activeInHierarchy() ? Json(status->GetComponent<Text>()->text) : Json(nullptr);
  profile["loginShown"] = Shown(app, "FacebookLoginButton");
  profile["guestShown"] = Shown(app, "GuestButton");
  profile["homeShown"] = Shown(app, "MenuHome");
  return profile;
}

Json RewardState(App& app) {
  Json clock = nullptr;
  // Without a clock in the service hub the whole "clock" field stays null, which differs from a
  // clock that is there but has not loaded.
  if (platform::InternetClock* c = app.Shared<ServiceHub>().internetClock.get()) {
    // The time is asked for only once it has loaded; until then "now" is null while "loaded" and
    // "error" still tell how the request stands.
    clock = {{"loaded", c->TimeLoaded()}, {"error", c->Error()},
             {"now", c->TimeLoaded() ? Json(FormatRewardTimer(c->Now())) : Json(nullptr)}};
  }
  Json rewards = {
      {"RewardTimer", TextOrNull(app, RewardManager::REWARD_TIMER)},
      {"RewardDay", IntOrNull(app, RewardManager::REWARD_DAY)},
      {"AdValue", IntOrNull(app, RewardManager::AD_VALUE)},
      {"welcomePanel", Shown(app, "WelcomeRewardPanel")},
      {"rewardPanel", Shown(app, "RewardPanel")},
      {"coinShown", Shown(app, "RewardCoinValue")},
      {"gemShown", Shown(app, "RewardGemValue")},
      {"clock", clock},
  };
  GameObject* coin = app.world().FindObject("RewardCoinValue", true);
  GameObject* gem = app.world().FindObject("RewardGemValue", true);
  // Read whether or not the panel is open, so a value may remain from an earlier reward; coinShown
  // and gemShown tell whether it is visible now.
  rewards["coinText"] = coin ? Json(coin->GetComponent<Text>()->text) : Json(nullptr);
  rewards["gemText"] = gem ? Json(gem->GetComponent<Text>()->text) : Json(nullptr);
  return rewards;
}

Json CloudState(App& app) {
  // There may be no cloud save object in the current scene; then dataLoaded is null, uploads is 0
  // and the document is not looked up.
  CloudFirestore* cloud = app.Instance<CloudFirestore>();
  Json state = {
      {"SavedLocally", IntOrNull(app, CloudFirestore::SAVED_LOCALLY)},
      {"dataLoaded", cloud ? Json(cloud->DataLoaded()) : Json(nullptr)},
      {"uploads", cloud ? cloud->uploads : 0},
      {"document", nullptr},
  };
  // Only the in-memory database can be looked into directly. With another kind of database, or
  // none, the cast gives null and "document" stays null.
  auto* memory = dynamic_cast<MemoryCloudDatabase*>(app.Shared<ServiceHub>().cloudDatabase.get());
  if (memory && cloud) {
    if (auto fields = memory->Find({CloudFirestore::COLLECTION, cloud->DocumentId()})) {
      // Started as an object so that a stored document without fields shows as {} and not as null,
      // which means that none was found.
      Json document = Json::object();
      for (const auto& [key, value] : *fields) document[key] = FieldJson(value);
      state["document"] = document;
    }
  }
  return state;
}

}  // namespace coil::probe
