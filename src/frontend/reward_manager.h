#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/world/component.h"
#include "online/menu_hooks.h"

namespace coil {

class GameObject;
class Text;

// The welcome reward once per player record, then one reward a day while the visits stay less
// than 48 hours apart, measured by the internet clock. Keeps the streak in the settings store,
// grants through Currency, shows the panels and asks for a cloud save at the end of each check.
class RewardManager : public Component, public RewardOffer {
 public:
  static constexpr const char* REWARD_TIMER = "RewardTimer";
  static constexpr const char* REWARD_DAY = "RewardDay";
  static constexpr const char* AD_VALUE = "AdValue";
  static constexpr int WELCOME_COINS = 1000;
  static constexpr int WELCOME_GEMS = 50;
  static constexpr int LATER_DAY_COINS = 10;  // from day 9 on
  static constexpr int LATER_DAY_GEMS = 5;
  static constexpr int TABLE_DAYS = 8;

  GameObject* welcomeRewardPanel = nullptr;
  GameObject* rewardPanel = nullptr;
  GameObject* coin_img = nullptr;
  GameObject* gem_img = nullptr;
  Text* rewardCoinValue = nullptr;
  Text* rewardGemValue = nullptr;
  // Day d's amount at d - 1: coins on odd days, gems on even days, days 1 to 8.
  std::vector<int> allDays;
  std::string oldTime;  // the stored time text the current check uses
  // The menu's counters, refreshed right after a grant; may be null.
  Text* totalCoin_Txt = nullptr;
  Text* totalGem_Txt = nullptr;

  // Waits until the internet clock has answered or failed; then the day's check, or nothing.
  Routine OfferReward();
  void OfferRewardNow() override { StartCoroutine(OfferReward()); }
  void CheckRewardDay(std::chrono::system_clock::time_point now);
  // Grants what is due (the welcome reward or the streak day's) and moves the streak on.
  void RewardRegister();
  // The panels' close button.
  void RewardDay();

 private:
  void GrantWelcome();
  void ShowAmounts(bool coins, bool gems);
  void Report(const char* currency, int amount, const char* itemType, int day);
  void RefreshCounters();
  void SaveIfSyncing();
};

}  // namespace coil
