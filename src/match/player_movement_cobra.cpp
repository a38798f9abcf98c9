// A cobra's strike reaching a piece: the piece's side of the Cobra board.
#include <algorithm>

#include "engine/app/app.h"
#include "match/player_movement.h"
#include "match/special_board.h"

namespace coil {

namespace {

// Seconds from a strike to the struck piece leaving its square, by the strike's distance.
double StrikeDelay(int index) {
  switch (index) {
    case 1: return 0.48;
    case 2: return 0.69;
    case 3: return 0.88;
    case 4: return 1.08;
    default: return 0;
  }
}
}  // namespace

Routine PlayerMovement::CobraAttack(int index) {
  SpecialBoard* board = app().Instance<SpecialBoard>();
  if (!board) co_return;
  board->cobraEffecting = true;
  if (double delay = StrikeDelay(index); delay > 0) co_await WaitForSeconds(delay);
  // Two cobras within reach of one piece send it home once.
  if (std::find(board->cobredPlayers.begin(), board->cobredPlayers.end(), this) == board->cobredPlayers.end()) {
    board->cobredPlayers.push_back(this);
  }
  isCobraIndex = true;
  isCobraAttack = true;
  isMoveAllow = true;
  jumpIndex = 0;
}

}  // namespace coil
