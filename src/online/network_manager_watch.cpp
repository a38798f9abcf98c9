// A watcher takes in the match it missed all at once, from the room's buffered calls. Run back
// to back they would skip what each one sets going here (a roll, a walk, a hazard), which the
// sender of the next one had seen end: so each waits, here, for what its sender waited for.
#include "engine/app/app.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "online/network_manager.h"
#include "powerups/board_mode.h"

namespace coil {

namespace {

// A walk of its own, not a hazard's: those go on under a turn's hand-over.
bool Walking(const PlayerMovement& piece) {
  return piece.isMoveAllow && !piece.rattleAttack && !piece.isCobraAttack && !piece.isCobraIndex;
}

}  // namespace

bool NetworkManager::WatcherMayRun(const platform::RemoteCall& call) const {
  if (!managerOfGame) return true;
  // Every call after a roll was sent once the die had shown its face.
  if (managerOfGame->isRolling) return false;
  // The end of a move, and the next turn's start, came once the piece had stopped.
  const bool afterMove = call.method == "ChangeTurn" || call.method == "GameFinished";
  const bool turnStart = call.method == "StartDiceCountdown";
  if (!afterMove && !turnStart) return true;
  for (const PlayerMovement* piece : managerOfGame->dicePlayers) {
    if (piece && Walking(*piece)) return false;
  }
  // A turn starts only once the board's hazards are still.
  const BoardMode* board = app().Instance<BoardMode>();
  return !(turnStart && board && board->HazardRunning());
}

}  // namespace coil
