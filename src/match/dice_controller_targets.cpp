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
  if (sent) manager.SelectionUsed();
  return sent;
}

// Offline a choice takes effect at once; online the message brings it.
template <class Effect>
void Choose(ManagerOfGame& manager, std::string_view method, DiceController& target, bool withChooser,
            Effect effect) {
  if (manager.IsOfflineMatch()) {
    effect();
  } else {
    SendChoice(manager, method, target, withChooser);
  }
}
}  // namespace

void DiceController::MagnentPowerup() {
  ManagerOfGame* manager = TargetGate(*this, MAGNET);
  if (!manager || isFreezeActivate) return;
  Choose(*manager, "MagnentPowerup", *this, false, [&] { manager->MarkMagnetTarget(*this); });
}

void DiceController::FreezePowerup() {
  ManagerOfGame* manager = TargetGate(*this, FREEZE);
  if (!manager || isMagneticActivate) return;
  Choose(*manager, "FreezePowerup", *this, true, [&] { manager->MarkFreezeTarget(*this); });
}

void DiceController::SwapPowerup() {
  ManagerOfGame* manager = TargetGate(*this, SWAP);
  if (!manager || manager->isRolling) return;
  if (isMagneticSelected || isFreezeSelected || isMagneticActivate || isFreezeActivate) return;
  Choose(*manager, "SwapPowerup", *this, true, [&] { manager->SwapWithTarget(*this, manager->OwnPiece()); });
}

void DiceController::TargetTapped() {
  MagnentPowerup();
  FreezePowerup();
  SwapPowerup();
}

void DiceController::SelectAsTarget(bool magnet) {
  isFreezeSelected = !magnet;
  isMagneticSelected = magnet;
}

void DiceController::ClearSelection() { isFreezeSelected = isMagneticSelected = false; }

void DiceController::MagnetSelectionInForce() {
  if (isMagneticSelected) isMagneticActivate = true;
  isMagneticSelected = false;
}

void DiceController::FreezeSelectionInForce() {
  if (isFreezeSelected) isFreezeActivate = true;
  isFreezeSelected = false;
}

void DiceController::MagnetInForce() {
  isMagneticSelected = false;
  isMagneticActivate = true;
}

void DiceController::FreezeInForce() {
  isFreezeActivate = true;
  isMagneticActivate = false;
}

void DiceController::FreezeReleased() { isFreezeActivate = false; }

void DiceController::MagnetEnded() { isMagneticActivate = false; }

void DiceController::MarkMagnetChooser() { isMagneticSelected = true; }

void PlayerMovement::SwapeWithPlayer() {
  if (isMoveAllow) return;
  if (ManagerOfGame* manager = app().Instance<ManagerOfGame>()) manager->SwapePlayers(this, this);
}

}  // namespace coil
