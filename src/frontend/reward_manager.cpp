#include "frontend/reward_manager.h"

#include "engine/app/app.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "match/cloud_save_hook.h"
#include "match/currency.h"
#include "frontend/reward_timer.h"
#include "match/game_manager.h"
#include "platform/plausible_time.h"
#include "services/game_analytics.h"
#include "services/service_hub.h"

namespace coil {

using namespace std::chrono;

namespace {

// 24 and 48 hours in the 100-ns ticks of the stored times.
constexpr auto ONE_DAY = hours(24);
constexpr auto TWO_DAYS = hours(48);

void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

Routine RewardManager::OfferReward() {
  platform::InternetClock* clock = app().Shared<ServiceHub>().internetClock.get();
  if (!clock) co_return;  // no internet clock on this phone: no reward, as when it fails
  co_await WaitUntil([clock] { return clock->TimeLoaded() || clock->Error(); });
  if (!clock->TimeLoaded()) co_return;
  const system_clock::time_point now = clock->Now();
  if (std::string why = platform::ImplausibleTime(now); !why.empty()) {
    app().log().LogWarning("Internet time " + platform::UtcText(now) + " refused: " + why + "; no daily reward");
    co_return;
  }
  CheckRewardDay(now);
}

void RewardManager::CheckRewardDay(system_clock::time_point now) {
  SettingsStore& store = app().settings();
  std::optional<system_clock::time_point> last;
  if (store.HasKey(REWARD_TIMER)) {
    oldTime = store.GetString(REWARD_TIMER, "");
    last = ParseRewardTimer(oldTime);
    // A time no clock could have given (stored before such answers were refused, or restored
    // from the cloud) would hold every later reward back: it counts as none.
    if (last && !platform::ImplausibleTime(*last).empty()) {
      app().log().LogWarning("RewardTimer " + oldTime + " refused: " + platform::ImplausibleTime(*last));
      last.reset();
    }
  }
  // A timer that does not read back (an empty text restored from the cloud) counts as none:
  // otherwise that record would never be rewarded again.
  if (!last) {
    Show(rewardPanel, true);
    oldTime = FormatRewardTimer(now);
    store.SetInt(REWARD_DAY, 1);
    RewardRegister();
    store.SetString(REWARD_TIMER, FormatRewardTimer(now));
    last = now;
  }
  const auto elapsed = now - *last;
  if (elapsed >= ONE_DAY) {
    store.SetInt(AD_VALUE, 0);
    if (elapsed < TWO_DAYS) {
      Show(rewardPanel, true);
      RewardRegister();
      store.SetString(REWARD_TIMER, FormatRewardTimer(now));
    } else {
      // The streak is broken: day 1 again, rewarded at once.
      store.DeleteKey(REWARD_TIMER);
      CheckRewardDay(now);
    }
  }
  SaveIfSyncing();
}

void RewardManager::RewardRegister() {
  SettingsStore& store = app().settings();
  // A day below 1 can only come from a downloaded record; it has no entry, so it is day 1.
  const int day = std::max(1, store.GetInt(REWARD_DAY, 1));
  GameManager* gm = app().Instance<GameManager>();
  Currency currency(app());
  const bool welcomed = gm ? gm->WelcomeReward() : store.GetInt(PlayerProfile::WELCOME_REWARD_KEY, 0) == 1;
  if (!welcomed) {
    GrantWelcome();
  } else if (day <= TABLE_DAYS && day <= static_cast<int>(allDays.size())) {
    const int amount = allDays[static_cast<size_t>(day - 1)];
    const bool coins = day % 2 == 1;
    if (coins) {
      if (rewardCoinValue) rewardCoinValue->text = std::to_string(amount);
      currency.AddTotalCoins(amount);
      Report("coins", amount, "daily_reward", day);
    } else {
      if (rewardGemValue) rewardGemValue->text = std::to_string(amount);
      currency.AddTotalGems(amount);
      Report("gems", amount, "daily_reward", day);
    }
    RefreshCounters();
    ShowAmounts(coins, !coins);
  } else {
    ShowAmounts(true, true);
    if (rewardGemValue) rewardGemValue->text = std::to_string(LATER_DAY_GEMS);
    if (rewardCoinValue) rewardCoinValue->text = std::to_string(LATER_DAY_COINS);
    currency.AddTotalGems(LATER_DAY_GEMS);
    currency.AddTotalCoins(LATER_DAY_COINS);
    Report("coins", LATER_DAY_COINS, "daily_reward", day);
    Report("gems", LATER_DAY_GEMS, "daily_reward", day);
    RefreshCounters();
  }
  store.SetInt(REWARD_DAY, day + 1);
  SaveIfSyncing();
}

void RewardManager::GrantWelcome() {
  if (GameManager* gm = app().Instance<GameManager>()) {
    gm->SetWelcomeReward(true);
  } else {
    app().settings().SetInt(PlayerProfile::WELCOME_REWARD_KEY, 1);
  }
  Currency currency(app());
  currency.AddTotalCoins(WELCOME_COINS);
  currency.AddTotalGems(WELCOME_GEMS);
  currency.AddTotalBoosts(1);
  currency.AddTotalFreezes(1);
  currency.AddTotalMagnets(1);
  currency.AddTotalShields(1);
  currency.AddTotalSwappings(1);
  Report("coins", WELCOME_COINS, "welcome_reward", 1);
  Report("gems", WELCOME_GEMS, "welcome_reward", 1);
  Show(welcomeRewardPanel, true);
}

void RewardManager::RewardDay() {
  Show(rewardPanel, false);
  Show(welcomeRewardPanel, false);
}

void RewardManager::ShowAmounts(bool coins, bool gems) {
  Show(coin_img, coins);
  if (rewardCoinValue) rewardCoinValue->gameObject().SetActive(coins);
  Show(gem_img, gems);
  if (rewardGemValue) rewardGemValue->gameObject().SetActive(gems);
}

void RewardManager::Report(const char* currency, int amount, const char* itemType, int day) {
  GameAnalytics(app()).Resource(platform::ResourceFlow::Source, currency, static_cast<float>(amount), itemType,
                                "day_" + std::to_string(day));
}

void RewardManager::RefreshCounters() {
  Currency currency(app());
  if (totalCoin_Txt) totalCoin_Txt->text = std::to_string(currency.TotalCoins());
  if (totalGem_Txt) totalGem_Txt->text = std::to_string(currency.TotalGems());
}

void RewardManager::SaveIfSyncing() {
  if (app().settings().GetInt(Currency::SAVED_LOCALLY, 0) == 1) app().Shared<CloudSaveHook>().Request();
}

}  // namespace coil
