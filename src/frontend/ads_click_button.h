#pragma once

#include <array>
#include <functional>

#include "engine/core/signal.h"
#include "engine/world/component.h"

namespace coil {

class Button;
class GameObject;

// One rung of the free-rewards ladder: what its video grants.
struct AdRung {
  const char* currency;  // "coins" or "gems"
  int amount;
  const char* itemId;  // of the analytics event
};

// The menu's ladder of five rewarded-video slots: only the next slot is open, its video's
// reward moves the ladder on ("Disable_Lock"), and after the fifth it starts again at the first.
class AdsClick_Button : public Component {
 public:
  static constexpr const char* DISABLE_LOCK_KEY = "Disable_Lock";
  static constexpr const char* REWARDS_ADS_KEY = "Rewards_Ads";
  static constexpr int SLOTS = 5;
  static constexpr std::array<AdRung, SLOTS> REWARDS = {{
      {"coins", 40, "ad_1"}, {"gems", 10, "ad_2"}, {"coins", 40, "ad_3"}, {"coins", 100, "ad_4"}, {"gems", 20, "ad_5"}}};

  std::array<GameObject*, SLOTS> Disable{};
  std::array<GameObject*, SLOTS> Lock{};     // a slot not reached yet
  std::array<GameObject*, SLOTS> Claimed{};  // a slot already collected in this round
  std::array<GameObject*, SLOTS> Collect{};
  std::array<Button*, SLOTS> myButton{};
  std::function<void()> refreshCounters;  // the menu's coin and gem counters
  std::function<void(int slotNumber)> onGranted;  // the panel's show of a granted reward

  // The slot buttons (slot numbers 1..5).
  void Collect_20_Coins_1() { Watch(1); }
  void Collect_5_Gems() { Watch(2); }
  void Collect_20_Coins_2() { Watch(3); }
  void Collect_50_Coins() { Watch(4); }
  void Collect_10_Gems() { Watch(5); }
  void Watch(int slotNumber);

  // The slot index (0..4) open for `disableLock`.
  static int OpenSlot(int disableLock);

 protected:
  void Update() override;

 private:
  void OnRewarded();
  Signal<>::Id handler_ = 0;
};

}  // namespace coil
