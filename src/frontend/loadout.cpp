/*
 * Runs the choice of power-ups for the next match. A choice lives in two places, the slot fields
 * and the shared list, and AddPowerup and DisablePower change both together. The displayed counts
 * are the stock less the chosen ones; the stock itself is only read here.
 */
#include "frontend/loadout.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "frontend/match_hand_over.h"

namespace coil {

std::vector<int>& PowerupLoadout::addedPowerups() { return app().Shared<LaunchedMatch>().powerups; }

void PowerupLoadout::Awake() {
  // Cleared before the counts are made, or an earlier choice would still be subtracted: a stock of
  // 3 would show 2 with every slot empty.
  addedPowerups().clear();
  for (Button* slot : powerupButton) {
    if (slot) slot->interactable = false;
  }
  UpdatePowerupsCount();
}

int* PowerupLoadout::SlotField(int pos) {
  switch (pos) {
    case 0: return &powerOne;
    case 1: return &powerTwo;
    case 2: return &powerThree;
    default: return nullptr;
  }
}

int PowerupLoadout::Slot(int pos) const {
  switch (pos) {
    case 0: return powerOne;
    case 1: return powerTwo;
    case 2: return powerThree;
    default: return 0;
  }
}

int* PowerupLoadout::CountField(int id) {
  switch (id) {
    case 1: return &shieldCount;
    case 2: return &magnetCount;
    case 3: return &boostCount;
    case 4: return &swapCount;
    case 5: return &freezeCount;
    default: return nullptr;
  }
}

void PowerupLoadout::ShowCount(int id) {
  // Needs an id from 1 to KINDS: neither the index nor the pointer from CountField is checked
  // here.
  if (Text* text = powerupCount[static_cast<std::size_t>(id - 1)]) text->text = std::to_string(*CountField(id));
}

void PowerupLoadout::UpdatePowerupsCount() {
  Currency currency(app());
  const std::vector<int>& chosen = addedPowerups();
  for (int id = 1; id <= KINDS; ++id) {
    bool taken = std::find(chosen.begin(), chosen.end(), id) != chosen.end();
    *CountField(id) = currency.Stock(id) - (taken ? 1 : 0);
    ShowCount(id);
  }
}

void PowerupLoadout::AddPowerup(int id) {
  int* count = CountField(id);
  if (!count) return;
  std::vector<int>& chosen = addedPowerups();
  // A kind can be chosen once, however large its stock.
  if (std::find(chosen.begin(), chosen.end(), id) != chosen.end()) return;
  int stock = Currency(app()).Stock(id);
  if (stock <= 0) return;
  // Takes the first empty slot; with all three full the loop ends and nothing changes. With slots
  // 4, 0, 2, adding 5 fills position 1, while the list becomes 4, 2, 5: it follows the order of
  // choosing, not of slots.
  for (int pos = 0; pos < SLOTS; ++pos) {
    int* slot = SlotField(pos);
    if (*slot != 0) continue;
    *slot = id;
    chosen.push_back(id);
    if (Button* button = powerupButton[static_cast<std::size_t>(pos)]) {
      button->interactable = true;
      if (auto* picture = button->GetComponent<Image>()) picture->sprite = allPowerups[static_cast<std::size_t>(id - 1)];
    }
    *count = stock - 1;
    ShowCount(id);
    return;
  }
}

// Gives back only the displayed count; the slot and the list are left to DisablePower.
void PowerupLoadout::RemovePower(int id) {
  int* count = CountField(id);
  if (!count) return;
  *count += 1;
  ShowCount(id);
}

void PowerupLoadout::DisablePower(int pos) {
  int* slot = SlotField(pos);
  if (!slot) return;
  int id = *slot;
  if (id != 0) RemovePower(id);
  // For an empty slot id is 0, which AddPowerup never puts in the list, so nothing is erased.
  std::erase(addedPowerups(), id);
  *slot = 0;
  // The button keeps its picture, but no longer takes taps.
  if (Button* button = powerupButton[static_cast<std::size_t>(pos)]) button->interactable = false;
}

void PowerupLoadout::OpenChestPowerup() {
  if (powerChest) powerChest->SetActive(true);
  Currency currency(app());
  for (int id = 1; id <= KINDS; ++id) {
    if (Text* text = chestPowerupCount[static_cast<std::size_t>(CHEST_INDEX[static_cast<std::size_t>(id - 1)])]) {
      text->text = std::to_string(currency.Stock(id));
    }
  }
}

}  // namespace coil
