// A seat chosen as the target of the selected magnet, freeze or swap.
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/match_sender.h"
#include "match/powerup_catalogue.h"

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

// Online a choice is a message to every phone, this one too; the effect comes with it. Needs
// the local player's piece.
bool SendChoice(ManagerOfGame& manager, std::string_view method, DiceController& target, bool withChooser) {
  MatchSender* network = manager.app().Instance<MatchSender>();
  PlayerMovement* local = manager.LocalPiece();
  if (!network || !local || !target.playerMovement) return false;
  const int32_t targetIndex = target.playerMovement->playerId;
  bool sent = withChooser ? network->Rpc(method, platform::RpcTarget::AllBufferedViaServer, targetIndex,
                                         int32_t{local->playerId})
                          : network->Rpc(method, platform::RpcTarget::AllBufferedViaServer, targetIndex);
  // One choice per selection: a second tap before the first comes back would spend it twice.
  if (sent) {
    manager.isPowerupSelected = false;
    manager.selectedPower = NONE;
  }
  return sent;
}
}  // namespace

void DiceController::MagnentPowerup() {
  ManagerOfGame* manager = TargetGate(*this, MAGNET);
  if (!manager || isFreezeActivate) return;
  if (manager->IsOfflineMatch()) {
    manager->MarkMagnetTarget(*this);
  } else {
    SendChoice(*manager, "MagnentPowerup", *this, false);
  }
}

void DiceController::FreezePowerup() {
  ManagerOfGame* manager = TargetGate(*this, FREEZE);
  if (!manager || isMagneticActivate) return;
  if (manager->IsOfflineMatch()) {
    manager->MarkFreezeTarget(*this);
  } else {
    SendChoice(*manager, "FreezePowerup", *this, true);
  }
}

void DiceController::SwapPowerup() {
  ManagerOfGame* manager = TargetGate(*this, SWAP);
  if (!manager || manager->isRolling) return;
  if (isMagneticSelected || isFreezeSelected || isMagneticActivate || isFreezeActivate) return;
  if (manager->IsOfflineMatch()) {
    manager->SwapWithTarget(*this, manager->OwnPiece());
  } else {
    SendChoice(*manager, "SwapPowerup", *this, true);
  }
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
