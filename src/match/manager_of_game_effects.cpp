// What power-ups in force do inside a roll and a move, and how each one ends.
#include <algorithm>

#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "powerups/board_mode.h"
#include "match/powerup_catalogue.h"

namespace coil {

using namespace powerup;

namespace {
constexpr float SWAP_SPEED = 2;        // scene units per second
constexpr float SWAP_ARRIVED = 0.1f;   // scene units
}  // namespace

bool ManagerOfGame::AnyPowerInForce() const {
  return isShieldActive || isSwapActive || isFreezePowerup || isMagnetActive || isRerollActive || isCatapultActive;
}

void ManagerOfGame::CatapultRollRead() { Fire(powerCatapult, DISABLE); }

void ManagerOfGame::ReleaseFreeze(DiceController& dice) {
  if (PlayerMovement* piece = dice.playerMovement) {
    piece->SetPieceDefault();
    std::erase(selectedPlayers, piece);
  }
  dice.isFreezeActivate = false;
  if (dice.targetImg) dice.targetImg->SetActive(false);
  isFreezePowerup = false;
  isPowerupActivated = false;
}

void ManagerOfGame::ShieldStoppedDescent(PlayerMovement& piece) {
  isShieldActive = false;
  isPowerupActivated = false;
  Fire(powerSheild, DISABLE);
  piece.SetPieceDefault();
}

// The end-of-move step of `piece`, after the turn has been advanced.
void ManagerOfGame::EndMovePowerups(PlayerMovement& piece) {
  bool rerollWasActive = isRerollActive;
  // The rules give the extra turn; the panel shows it.
  if (isRerollActive && piece.isPlayer && !piece.isReachedEnd) {
    isRerollActive = false;
    // The extra turn is a turn of the player's like any other: the panel comes back with it.
    BoardMode* board = app().Instance<BoardMode>();
    if (IsOfflineMatch() && powerupObject && !(board && board->startRattle)) powerupObject->SetActive(true);
  }
  // Also when the move finished: a catapult or shield left in force would carry over to the
  // next player's move.
  if (piece.isPowerOnPlayerActive && (isCatapultActive || isShieldActive || rerollWasActive)) {
    app().log().Log("DisablePlayerPower");
    piece.isPowerOnPlayerActive = false;
    isPowerupActivated = isRerollActive = isShieldActive = isCatapultActive = isPowerupSelected = false;
    selectedPower = NONE;
    Fire(powerSheild, DISABLE);
    Fire(powerReroll, DISABLE);
    Fire(powerCatapult, DISABLE);
    // A frozen piece that moved under a catapult is still frozen.
    if (piece.diceController && piece.diceController->isFreezeActivate) {
      piece.SetPieceFreeze();
    } else {
      piece.SetPieceDefault();
    }
  }
  if (piece.isMagnetPower) {
    piece.isMagnetPower = false;
    botMagnetPending_ = false;
    if (DiceController* dice = piece.diceController) {
      if (dice->targetImg) dice->targetImg->SetActive(false);
      dice->isMagneticActivate = false;
    }
    std::erase(selectedPlayers, &piece);
    ResetEnemyPowerup();
    piece.isPowerOnPlayerActive = false;
    isPowerupSelected = isPowerupActivated = isMagnetActive = false;
    Fire(powerMagnet, DISABLE);
  }
}

void ManagerOfGame::SwapePlayers(PlayerMovement* swapePlayer, PlayerMovement* whosTurn) {
  PlaySfx(app(), Sfx::SWAP);
  PlayerMovement* chooser = IsOfflineMatch() ? OwnPiece() : whosTurn;
  if (!swapePlayer || !chooser) return;
  // Only the chooser's phone spends the swap and reports its use; the others only see it.
  if (IsOfflineMatch() || (LocalPiece() == chooser && swapCount > 0)) {
    SpendPowerup(SWAP_ID);
    isPowerupSelected = false;
    selectedPower = NONE;
  }
  playermovement = swapePlayer;
  yourMovement = chooser;
  enemyInitialPos = swapePlayer->transform().position();
  playerInitialPos = chooser->transform().position();
  isEnemymover = isPlayerMover = true;
  FeedMatch(app(), PowerEvent{PowerChange::Swapped, chooser->playerId, swapePlayer->playerId});
  std::swap(swapePlayer->currentBoardIndex, chooser->currentBoardIndex);
}

namespace {
// One frame of a straight slide; true once within the arrival distance, placed exactly.
bool Slide(PlayerMovement& piece, Vec3 target, double deltaTime) {
  Vec3 next = MoveTowards(piece.transform().position(), target, SWAP_SPEED * static_cast<float>(deltaTime));
  piece.transform().SetPosition(next);
  if ((next - target).Magnitude() > SWAP_ARRIVED) return false;
  piece.transform().SetPosition(target);
  return true;
}
}  // namespace

void ManagerOfGame::MoveEnemySwap() {
  if (!playermovement || !Slide(*playermovement, playerInitialPos, app().time().deltaTime)) return;
  isEnemymover = false;
  if (DiceController* dice = playermovement->diceController; dice && dice->targetImg) dice->targetImg->SetActive(false);
}

void ManagerOfGame::MovePlayerSwap() {
  if (!yourMovement || !Slide(*yourMovement, enemyInitialPos, app().time().deltaTime)) return;
  isPlayerMover = false;
}

// One frame of the swap: both slides, then the swap's end once both pieces have arrived.
void ManagerOfGame::SwapSlides() {
  bool sliding = isEnemymover || isPlayerMover;
  if (isEnemymover) MoveEnemySwap();
  if (isPlayerMover) MovePlayerSwap();
  if (!sliding) EndSwapIfArrived();
}

void ManagerOfGame::EndSwapIfArrived() {
  if (!isEnemymover && !isPlayerMover && isSwapActive && isPowerupActivated) {
    ResetEnemyPowerup();
    // Online each phone ends it at its own player's turn; the rules end it with the turn.
    if (IsOfflineMatch()) FeedMatch(app(), PowerEvent{PowerChange::SwapEnd, PlayerOnTurn()});
    isPowerupActivated = false;
    isSwapActive = false;
    for (GameObject* button : {powerSwap, powerSheild, powerCatapult, powerFreeze, powerMagnet}) Fire(button, DISABLE);
  }
}

}  // namespace coil
