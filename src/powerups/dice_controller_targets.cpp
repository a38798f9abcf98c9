// A seat chosen as the target of the selected magnet, freeze or swap.
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/powerup_catalogue.h"

namespace coil {

using namespace powerup;

namespace {
// The target choices share their first gates: a finished piece and another power-up's
// selection are refused.
ManagerOfGame* TargetGate(DiceController& dice, std::string_view power) {
  ManagerOfGame* manager = dice.app().Instance<ManagerOfGame>();
  PlayerMovement* piece = dice.playerMovement;
  if (!manager || !piece || piece->currentBoardIndex >= piece->totalWayPoint) return nullptr;
  if (manager->selectedPower != power) return nullptr;
  return manager;
}
}  // namespace

// Online choices travel as "MagnentPowerup", "FreezePowerup" and "SwapPowerup", whose
// handlers call the same operations of the match controller; these are the offline choices.
void DiceController::MagnentPowerup() {
  ManagerOfGame* manager = TargetGate(*this, MAGNET);
  if (manager && !isFreezeActivate) manager->MarkMagnetTarget(*this);
}

void DiceController::FreezePowerup() {
  ManagerOfGame* manager = TargetGate(*this, FREEZE);
  if (manager && !isMagneticActivate) manager->MarkFreezeTarget(*this);
}

void DiceController::SwapPowerup() {
  ManagerOfGame* manager = TargetGate(*this, SWAP);
  if (!manager || manager->isRolling) return;
  if (isMagneticSelected || isFreezeSelected || isMagneticActivate || isFreezeActivate) return;
  manager->SwapWithTarget(*this, manager->OwnPiece());
}

void DiceController::TargetTapped() {
  MagnentPowerup();
  FreezePowerup();
  SwapPowerup();
}

void PlayerMovement::SwapeWithPlayer() {
  if (isMoveAllow) return;
  if (ManagerOfGame* manager = app().Instance<ManagerOfGame>()) manager->SwapePlayers(this, this);
}

}  // namespace coil
