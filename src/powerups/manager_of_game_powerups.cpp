// The power-up state of a match. The effects come with the power-ups; until then a match
// starts with every count at 1, nothing is ever selected, and a roll activates nothing.
#include <algorithm>
#include <string_view>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"

namespace coil {

void ManagerOfGame::InitPowers() {
  for (int id : addedPowerups) {
    if (id >= 1 && id <= static_cast<int>(allPowerups.size()) && allPowerups[id - 1]) allPowerups[id - 1]->SetActive(true);
  }
  shieldCount = boostCount = magnetCount = freezeCount = swapCount = 1;
  for (Text* count : powerupCounts) {
    if (count) count->text = std::to_string(shieldCount);
  }
  ResetEnemyPowerup();
}

void ManagerOfGame::ActivatePowerup() {
  constexpr std::string_view KNOWN[] = {"Sheild", "Catapult", "Magnet", "Freeze"};
  if (std::find(std::begin(KNOWN), std::end(KNOWN), std::string_view(selectedPower)) == std::end(KNOWN)) {
    app().log().Log("PowerNameError!");
  }
}

void ManagerOfGame::ResetEnemyPowerup() {
  if (DiceController* own = DiceAtSeat(0)) own->SetDiceButtonInteractable(true);
}

void ManagerOfGame::RefreshTargets() {}

void ManagerOfGame::BotTurnPowerup(int seat) {
  int draw = app().random().Range(0, 100, "bot_power");
  auto it = botPowerups.find(seat);
  if (draw >= BOT_POWER_CHANCE || it == botPowerups.end() || it->second.empty()) return;
  // Chosen but not spent: bots' power-up effects come with the power-ups.
}

}  // namespace coil
