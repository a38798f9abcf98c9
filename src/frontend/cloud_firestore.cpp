#include "frontend/cloud_firestore.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/app/app.h"
#include "match/cloud_save_hook.h"
#include "match/currency.h"
#include "frontend/reward_manager.h"
#include "match/game_manager.h"
#include "services/service_hub.h"

namespace coil {

using platform::FieldValue;

namespace {

std::string TextOf(const FieldValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return {};
}

std::optional<int> IntOf(const FieldValue& v) {
  constexpr std::int64_t LOW = std::numeric_limits<int>::min();
  constexpr std::int64_t HIGH = std::numeric_limits<int>::max();
  std::int64_t n = 0;
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    n = *i;
  } else if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) return std::nullopt;
    n = static_cast<std::int64_t>(std::clamp(*d, double(LOW), double(HIGH)));
  } else if (const auto* b = std::get_if<bool>(&v)) {
    n = *b ? 1 : 0;
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), n);
    if (ec != std::errc() || end != s->data() + s->size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return static_cast<int>(std::clamp(n, LOW, HIGH));
}

}  // namespace

void CloudFirestore::Awake() {
  if (CloudFirestore* existing = app().Instance<CloudFirestore>(); existing && existing != this) {
    duplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  app().SetInstance<CloudFirestore>(this);
  world().DontDestroyOnLoad(gameObject());
  database_ = app().Shared<ServiceHub>().cloudDatabase.get();
  identity_ = CloudIdentity::LoadOrMake(app().settings());
  carryOver_ = app().settings().GetInt(CARRIED_OVER, 0) != 1;
  // Known before any other component starts, so no early upload can overtake the download.
  firstRun_ = app().settings().GetInt(SAVED_LOCALLY, 0) != 1;
  downloading_ = firstRun_ && database_;
  app().Shared<CloudSaveHook>().onSaveRequested.Add([this] { Save(); }, Watcher());
}

void CloudFirestore::Start() {
  if (duplicate_) return;
  dataLoaded_ = false;
  if (firstRun_) {
    Load();  // "SavedLocally" once the cloud has answered
  } else {
    dataLoaded_ = true;
    if (carryOver_ && database_) StartCoroutine(CarryOver());
  }
}

std::int64_t CloudFirestore::IdleFrames(const FrameStep&, std::int64_t limit) const {
  std::lock_guard lock(handover_->mutex);
  return handover_->uploadLines.empty() ? limit : 0;
}

void CloudFirestore::Update() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(handover_->mutex);
    lines.swap(handover_->uploadLines);
  }
  for (const std::string& line : lines) app().log().Log(line);
}

std::string CloudFirestore::DeviceDocumentId() const {
  const DeviceInfo& device = app().device();
  return device.uniqueIdentifier + device.model + device.graphicsDeviceId;
}

platform::DocumentRef CloudFirestore::Document(const std::string& id) const {
  return database_->Collection(COLLECTION).Document(id, identity_.secret);
}

void CloudFirestore::Load() {
  // With no cloud database no answer ever comes: a wait for one would keep an idle window
  // running frames for nothing.
  if (!database_) return;
  StartCoroutine(SaveCurrency());
  downloading_ = true;
  Ask(DocumentId());
}

// The answer lands in the handover, which the routines wait on.
void CloudFirestore::Ask(const std::string& id) {
  handover_->readError.clear();
  handover_->state.store(CloudHandover::WAITING, std::memory_order_relaxed);
  database_->GetSnapshot(Document(id), [handover = handover_](platform::ReadResult result) {
    if (result.status == platform::TaskStatus::Done && result.snapshot.exists) {
      handover->userData = std::move(result.snapshot.fields);
      handover->state.store(CloudHandover::LOADED, std::memory_order_release);
    } else {
      if (result.status != platform::TaskStatus::Done) handover->readError = result.exception;
      handover->state.store(CloudHandover::NOTHING, std::memory_order_release);
    }
  });
}

// The device's old document is claimed by writing it empty with this installation's secret:
// its record now lives under the install id, and nobody else may read it there any more.
void CloudFirestore::ClaimDeviceDocument() {
  database_->Set(Document(DeviceDocumentId()), {}, [handover = handover_](platform::WriteResult result) {
    std::lock_guard lock(handover->mutex);
    handover->uploadLines.push_back(result.status == platform::TaskStatus::Done
                                        ? std::string("Cloud record of this device moved to this installation.")
                                        : "Cloud record of this device not claimed: " + result.exception);
  });
}

// A later start of an installation that synced before owners: its record is in the settings
// store; only the old document needs claiming, and the record a first upload.
Routine CloudFirestore::CarryOver() {
  const CloudHandover* handover = handover_.get();
  Ask(DeviceDocumentId());
  co_await WaitUntil([handover] { return handover->Answered(); });
  const int state = handover_->state.load(std::memory_order_acquire);
  app().settings().SetInt(CARRIED_OVER, 1);
  carryOver_ = false;
  if (state == CloudHandover::LOADED) {
    ClaimDeviceDocument();
    Save();
  } else if (!handover_->readError.empty()) {
    app().log().LogWarning("Cloud record of this device not carried over: " + handover_->readError);
  }
}

Routine CloudFirestore::SaveCurrency() {
  // A plain pointer: the routine ends with this component, which owns the handover. (Captures
  // that own something are destroyed twice by GCC 12 when the lambda is a temporary in co_await.)
  const CloudHandover* handover = handover_.get();
  co_await WaitUntil([handover] { return handover->Answered(); });
  int state = handover_->state.load(std::memory_order_acquire);
  bool fromDevice = false;
  if (state == CloudHandover::NOTHING && handover_->readError.empty() && carryOver_ && database_) {
    // Nothing under the install id yet: perhaps an older game kept the record under the device's.
    Ask(DeviceDocumentId());
    co_await WaitUntil([handover] { return handover->Answered(); });
    state = handover_->state.load(std::memory_order_acquire);
    fromDevice = true;
    if (state == CloudHandover::NOTHING && !handover_->readError.empty()) {
      // Not worth blocking uploads for: the old document stays as it is, and this installation's own is empty.
      app().log().LogWarning("Cloud record of this device not carried over: " + handover_->readError);
      handover_->readError.clear();
    }
  }
  downloading_ = false;
  if (state == CloudHandover::NOTHING && !handover_->readError.empty()) {
    app().log().LogWarning("Cloud record not downloaded: " + handover_->readError + "; asked again at the next start");
    uploadsBlocked_ = true;
    uploadHeld_ = false;
  } else {
    app().settings().SetInt(SAVED_LOCALLY, 1);
  }
  if (fromDevice) {
    app().settings().SetInt(CARRIED_OVER, 1);
    carryOver_ = false;
  }
  if (state == CloudHandover::LOADED) {
    dataLoaded_ = true;
    // Replaces the local values field by field; asks for no upload of its own.
    for (const auto& [field, value] : handover_->userData) Apply(field, value);
    if (fromDevice) {
      ClaimDeviceDocument();
      uploadHeld_ = true;  // the record's first copy under the install id
    }
  }
  if (!uploadsBlocked_ && carryOver_) {
    // This installation's own record was found: nothing to look for under the device's id.
    app().settings().SetInt(CARRIED_OVER, 1);
    carryOver_ = false;
  }
  if (uploadHeld_) {
    uploadHeld_ = false;
    Save();
  }
}

void CloudFirestore::Apply(const std::string& field, const FieldValue& value) {
  SettingsStore& store = app().settings();
  GameManager* gm = app().Instance<GameManager>();
  auto asInt = [&]() -> std::optional<int> {
    auto n = IntOf(value);
    if (!n) app().log().LogWarning("Cloud record: " + field + " is not a number, not restored");
    return n;
  };
  if (field == "FacebookID" || field == "SocialName" || field == "GuestName") {
    const std::string text = TextOf(value);
    if (field == "FacebookID") gm ? gm->SetFacebookID(text) : store.SetString(PlayerProfile::FACEBOOK_ID_KEY, text);
    if (field == "SocialName") gm ? gm->SetSocialName(text) : store.SetString(PlayerProfile::SOCIAL_NAME_KEY, text);
    if (field == "GuestName") gm ? gm->SetGuestName(text) : store.SetString(PlayerProfile::GUEST_NAME_KEY, text);
  } else if (field == RewardManager::REWARD_TIMER) {
    store.SetString(RewardManager::REWARD_TIMER, TextOf(value));
  } else if (field == RewardManager::REWARD_DAY || field == RewardManager::AD_VALUE) {
    if (auto n = asInt()) store.SetInt(field, *n);
  } else if (field == "AvatarIdv2") {
    if (auto n = asInt()) gm ? gm->SetAvatarId(*n) : store.SetInt(PlayerProfile::AVATAR_ID_KEY, *n);
  } else if (field == "WelcomeReward") {
    const bool given = IntOf(value).value_or(0) == 1;
    gm ? gm->SetWelcomeReward(given) : store.SetInt(PlayerProfile::WELCOME_REWARD_KEY, given ? 1 : 0);
  } else if (auto n = asInt()) {
    Currency(app()).SetCurrency(field, *n);
  }
}

platform::Fields CloudFirestore::Record() {
  SettingsStore& store = app().settings();
  GameManager* gm = app().Instance<GameManager>();
  Currency currency(app());
  auto integer = [&](const char* key, int absent) { return FieldValue(std::int64_t{store.GetInt(key, absent)}); };
  platform::Fields record;
  record["AdValue"] = integer(RewardManager::AD_VALUE, 0);
  record["RewardDay"] = integer(RewardManager::REWARD_DAY, 0);
  record["RewardTimer"] = store.GetString(RewardManager::REWARD_TIMER, "");
  record["TotalCoins"] = std::int64_t{currency.TotalCoins()};
  record["TotalGems"] = std::int64_t{currency.TotalGems()};
  record["TotalShields"] = integer(Currency::TOTAL_SHIELDS, 0);
  record["TotalBoosts"] = integer(Currency::TOTAL_BOOSTS, 0);
  record["TotalMagnets"] = integer(Currency::TOTAL_MAGNETS, 0);
  record["TotalFreezes"] = integer(Currency::TOTAL_FREEZES, 0);
  record["TotalSwappings"] = integer(Currency::TOTAL_SWAPPINGS, 0);
  // Read through the profile, which refreshes its caches as it reads.
  if (gm) {
    record["AvatarIdv2"] = std::int64_t{gm->AvatarId()};
    record["SocialName"] = gm->SocialName();
    record["GuestName"] = gm->GuestName();
    record["FacebookID"] = gm->FacebookID();
    record["WelcomeReward"] = gm->WelcomeReward();
  } else {
    record["AvatarIdv2"] = integer(PlayerProfile::AVATAR_ID_KEY, PlayerProfile::NO_AVATAR);
    record["SocialName"] = store.GetString(PlayerProfile::SOCIAL_NAME_KEY, "");
    record["GuestName"] = store.GetString(PlayerProfile::GUEST_NAME_KEY, "");
    record["FacebookID"] = store.GetString(PlayerProfile::FACEBOOK_ID_KEY, "");
    record["WelcomeReward"] = store.GetInt(PlayerProfile::WELCOME_REWARD_KEY, 0) == 1;
  }
  return record;
}

void CloudFirestore::Save() {
  if (downloading_) {
    uploadHeld_ = true;
    return;
  }
  if (uploadsBlocked_) {
    if (!blockedSaid_) app().log().LogWarning("Cloud save skipped: the cloud record has not been read on this device");
    blockedSaid_ = true;
    return;
  }
  if (!database_) return;
  ++uploads;
  database_->Set(Document(DocumentId()), Record(),
                 [handover = handover_](platform::WriteResult result) {
                   std::lock_guard lock(handover->mutex);
                   handover->uploadLines.push_back(result.status == platform::TaskStatus::Done
                                                       ? std::string("Saved successfully in cloud.")
                                                       : "Cloud save failed: " + result.exception);
                 });
}

}  // namespace coil
