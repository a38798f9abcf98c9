// The offline turn loop and the app's background and quit events.
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/special_board.h"

namespace coil {

void ManagerOfGame::Update() {
  if (!IsOfflineMatch() || isGameOver) return;
  OfflineTurnLoop();
}

// What the offline turn loop does next, read from the state: Update acts on it, and while it
// says nothing, the match waits.
ManagerOfGame::OfflineTurnStep ManagerOfGame::NextOfflineTurnStep() const {
  OfflineTurnStep next;
  const int turn = app().Shared<LudoController>().whosTurn;
  next.dice = DiceAtSeat(turn);
  PlayerMovement* piece = next.dice ? next.dice->playerMovement : nullptr;
  // A null dice is the sign that nothing can be done, so it is cleared even when the seat has a
  // dice but no piece, or when no player is active.
  if (!piece || activePlayers.empty()) {
    next.dice = nullptr;
    return next;
  }
  SpecialBoard* board = app().Instance<SpecialBoard>();
  const bool hazard = board && board->HazardRunning();
  const bool atRest = !piece->isMoveAllow;
  next.turn = turn;
  // Seat 0 is the human's. Checking diceCounter keeps a countdown that is already running from
  // being started again on every frame.
  next.countdown = turn == 0 && atRest && !isRolling && !hazard && !next.dice->diceCounter;
  // Neither a hazard nor a running countdown holds back the automatic roll, so this can be true
  // together with countdown.
  next.roll = turn == 0 && atRest && !isRolling && isPlayerAuto;
  next.otherRolls = !isBotRolling && atRest && !isRolling && turn != 0 && !hazard;
  return next;
}

// Returns 0 when the next Update has work to do, and the full limit when this component has no
// need of a frame.
std::int64_t ManagerOfGame::IdleFrames(const FrameStep&, std::int64_t limit) const {
  if (!IsOfflineMatch() || isGameOver) return limit;
  const OfflineTurnStep next = NextOfflineTurnStep();
  // Without a dice OfflineTurnLoop() returns before SwapSlides(), so even a swap under way needs
  // no frame here.
  if (!next.dice) return limit;
  if (next.countdown || next.roll || next.otherRolls) return 0;
  // The swap's slides and its end.
  return isEnemymover || isPlayerMover || (isSwapActive && isPowerupActivated) ? 0 : limit;
}

void ManagerOfGame::OfflineTurnLoop() {
  GameManager* gm = app().Instance<GameManager>();
  // The step is read once, before anything acts on it: starting the countdown below cannot change
  // whether the roll happens in the same frame.
  const OfflineTurnStep next = NextOfflineTurnStep();
  DiceController* dice = next.dice;
  if (!dice) return;
  const int turn = next.turn;

  if (next.countdown) dice->StartDiceCountdown(HUMAN_COUNTDOWN);
  if (next.roll) dice->RollDice();
  if (next.otherRolls) {
    if (gm && gm->DataTransferInfo.IsBotMatch) {
      BotTurnPowerup(turn);
      // Holds otherRolls false on the following frames, so the bot gets one power-up chance and
      // one wait instead of a new pair each frame.
      isBotRolling = true;
      dice->StartDiceCountdown(app().random().Range(BOT_WAIT_MIN, BOT_WAIT_MAX, "bot_wait"));
    } else {
      dice->RollDice();
    }
  }
  SwapSlides();
}

}  // namespace coil
