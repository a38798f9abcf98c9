// The Cobra board: the layout's cobras, their strikes and the pieces they send home.
#include <algorithm>

#include "engine/app/app.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "powerups/board_mode.h"
#include "powerups/cobra_controller.h"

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

void BoardMode::CollectCobras(Transform& cobraGroup) {
  theCobra = &cobraGroup;
  allCobras.clear();
  for (Transform* child : cobraGroup.children()) {
    if (auto* cobra = child->gameObject().GetComponent<CobraController>()) allCobras.push_back(cobra);
  }
  std::vector<int>& squares = app().Shared<MatchRecorder>().Setup().cobras;
  squares.clear();
  for (CobraController* cobra : allCobras) squares.push_back(cobra->currentIndex);
}

void BoardMode::EnableCobraSnakes() {
  FeedMatch(app(), AttackEvent{});
  Vibrate();
  boardTurn = 0;
  for (CobraController* cobra : allCobras) {
    if (cobra) cobra->ActivateCobra();
  }
  PlaySfx(app(), Sfx::COBRA);
}

void BoardMode::CheckCobra(PlayerMovement* player) {
  if (player) std::erase(cobredPlayers, player);
  if (cobredPlayers.empty()) cobraEffecting = false;
}

Routine PlayerMovement::CobraAttack(int index) {
  BoardMode* board = app().Instance<BoardMode>();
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
