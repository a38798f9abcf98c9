// The offline turn loop and the app's background and quit events.
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"

namespace coil {

void ManagerOfGame::Update() {
  if (!IsOfflineMatch() || isGameOver) return;
  OfflineTurnLoop();
}

void ManagerOfGame::OfflineTurnLoop() {
  GameManager* gm = app().Instance<GameManager>();
  int turn = app().Shared<LudoController>().whosTurn;
  DiceController* dice = DiceAtSeat(turn);
  PlayerMovement* piece = dice ? dice->playerMovement : nullptr;
  if (!piece || activePlayers.empty()) return;
  BoardMode* board = app().Instance<BoardMode>();
  bool hazard = board && board->HazardRunning();
  bool atRest = !piece->isMoveAllow;

  if (turn == 0 && atRest && !isRolling && !hazard && !dice->diceCounter) dice->StartDiceCountdown(HUMAN_COUNTDOWN);
  if (turn == 0 && atRest && !isRolling && isPlayerAuto) dice->RollDice();
  if (!isBotRolling && atRest && !isRolling && turn != 0 && !hazard) {
    if (gm && gm->DataTransferInfo.IsBotMatch) {
      BotTurnPowerup(turn);
      isBotRolling = true;
      dice->StartDiceCountdown(app().random().Range(BOT_WAIT_MIN, BOT_WAIT_MAX, "bot_wait"));
    } else {
      dice->RollDice();
    }
  }
  SwapSlides();
}

}  // namespace coil
