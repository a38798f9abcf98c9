/*
 * Drives a ladder of rewarded-video slots whose progress lives in the settings store. Update
 * redraws the slots from the stored step every time it runs, so a changed step needs no separate
 * refresh. A tap stores its slot number and shows the video; the completion handler reads that
 * number back, advances the step and pays.
 */
#include "frontend/ads_click_button.h"

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "match/currency.h"
#include "services/ads_manager.h"
#include "services/game_analytics.h"

namespace coil {

// The stored step is the last claimed slot, counted from 1, and so also the index of the next: 2
// opens index 2, the third slot. 0, 5 and values out of range open the first.
int AdsClick_Button::OpenSlot(int disableLock) { return disableLock >= 1 && disableLock <= 4 ? disableLock : 0; }

void AdsClick_Button::Update() {
  int open = OpenSlot(app().settings().GetInt(DISABLE_LOCK_KEY, 0));
  for (int slot = 0; slot < SLOTS; ++slot) {
    bool isOpen = slot == open;
    auto i = static_cast<std::size_t>(slot);
    if (Disable[i]) Disable[i]->SetActive(!isOpen);
    if (Lock[i]) Lock[i]->SetActive(slot > open);
    if (Claimed[i]) Claimed[i]->SetActive(slot < open);
    if (Collect[i]) Collect[i]->SetActive(isOpen);
    if (myButton[i]) myButton[i]->interactable = isOpen;
  }
}

void AdsClick_Button::Watch(int slotNumber) {
  AdsManager* ads = app().Instance<AdsManager>();
  if (!ads || slotNumber < 1 || slotNumber > SLOTS) return;
  // While a video is up the slot waits for it: a second tap must not drop its reward.
  if (ads->rewardedShowing()) return;
  // Stored before the show: a reward reported at once must find its slot.
  app().settings().SetInt(REWARDS_ADS_KEY, slotNumber);
  // Replaces a handler still registered from an earlier video that never completed.
  if (handler_ != 0) ads->rewardedAdCompleted.Remove(handler_);
  handler_ = ads->rewardedAdCompleted.Add([this] { OnRewarded(); }, Watcher());
  ads->ShowRewardedAd();
}

void AdsClick_Button::OnRewarded() {
  if (AdsManager* ads = app().Instance<AdsManager>()) ads->rewardedAdCompleted.Remove(handler_);
  handler_ = 0;
  SettingsStore& store = app().settings();
  int n = store.GetInt(REWARDS_ADS_KEY, 0);
  if (n < 1 || n > SLOTS) return;
  // Cleared before paying, so a second report finds 0 and grants nothing.
  store.SetInt(REWARDS_ADS_KEY, 0);
  store.SetInt(DISABLE_LOCK_KEY, n);
  const AdRung& rung = REWARDS[static_cast<std::size_t>(n - 1)];
  Currency currency(app());
  if (std::string_view(rung.currency) == "coins") {
    currency.AddTotalCoins(rung.amount);
  } else {
    currency.AddTotalGems(rung.amount);
  }
  if (refreshCounters) refreshCounters();
  if (onGranted) onGranted(n);
  GameAnalytics(app()).Resource(platform::ResourceFlow::Source, rung.currency, static_cast<float>(rung.amount),
                                "rewarded_video", rung.itemId);
}

}  // namespace coil
