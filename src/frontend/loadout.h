#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/world/component.h"

namespace coil {

class Button;
class GameObject;
class Image;
class Text;

// The menu's power-up panel: three slots and a button per storable kind with its stock.
// Tapping a kind puts it in the first free slot, tapping a slot takes it out again; choosing
// spends nothing (the stock falls when the power-up is used in a match). The chest shows the
// stock of all five kinds.
class PowerupLoadout : public Component {
 public:
  static constexpr int SLOTS = 3;
  static constexpr int KINDS = 5;

  int powerOne = 0, powerTwo = 0, powerThree = 0;  // the id in each slot, 0 when empty
  std::array<Button*, SLOTS> powerupButton{};      // taps only while filled
  std::array<std::string, KINDS> allPowerups;      // the kinds' pictures by id − 1
  std::array<Text*, KINDS> powerupCount{};         // by id − 1: shield, magnet, catapult, swap, freeze
  int shieldCount = 0, magnetCount = 0, boostCount = 0, swapCount = 0, freezeCount = 0;
  GameObject* powerChest = nullptr;
  std::array<Text*, KINDS> chestPowerupCount{};  // by id − 1, as powerupCount

  // Bound to the five kind buttons (ids 1..5) and the three slot buttons (0..2).
  void AddPowerup(int id);
  void DisablePower(int pos);
  void RemovePower(int id);
  void OpenChestPowerup();
  // Every kind's count from the stock, less the one taken for a chosen kind.
  void UpdatePowerupsCount();

  // The ids chosen for the next match, in the order chosen; no id twice, at most three. Kept by
  // the phone (the launch's `powerups`), so it outlives the menu scene.
  std::vector<int>& addedPowerups();
  int Slot(int pos) const;

 protected:
  // A fresh menu starts with empty slots, so the list starts empty too.
  void Awake() override;

 private:
  int* SlotField(int pos);
  int* CountField(int id);
  void ShowCount(int id);
};

// The chest's text index of each kind by id − 1: the loadout's order, as every power-up list
// of the game shows them.
inline constexpr std::array<int, PowerupLoadout::KINDS> CHEST_INDEX = {0, 1, 2, 3, 4};
// The power-ups' names by id − 1, as the chest and the match's panel label them.
inline constexpr std::array<const char*, PowerupLoadout::KINDS> POWERUP_NAMES = {"Shield", "Magnet", "Catapult", "Swap",
                                                                                 "Freeze"};

}  // namespace coil
