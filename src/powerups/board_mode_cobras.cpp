// The Cobra board: the layout's cobras, their strikes and the pieces they send home.
#include <algorithm>

#include "engine/app/app.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "powerups/board_mode.h"
#include "powerups/cobra_controller.h"

namespace coil {


void BoardMode::CollectCobras(Transform& cobraGroup) {
  theCobra = &cobraGroup;
  allCobras.clear();
  for (Transform* child : cobraGroup.children()) {
    if (auto* cobra = child->gameObject().GetComponent<CobraController>()) allCobras.push_back(cobra);
  }
  // Rewritten in full each time, in the order of allCobras, so a second call leaves no squares of
  // an earlier group behind.
  std::vector<int>& squares = app().Shared<MatchRecorder>().Setup().cobras;
  squares.clear();
  for (CobraController* cobra : allCobras) squares.push_back(cobra->currentIndex);
}

void BoardMode::EnableCobraSnakes() {
  FeedMatch(app(), AttackEvent{});
  Vibrate();
  for (CobraController* cobra : allCobras) {
    if (cobra) cobra->ActivateCobra();
  }
  PlaySfx(app(), Sfx::COBRA);
}

void BoardMode::CheckCobra(PlayerMovement* player) {
  if (player) std::erase(cobredPlayers, player);
  // With two pieces struck, the first return leaves one in the list and the flag stays set; the
  // second clears it. A null player removes nothing and only repeats the test.
  if (cobredPlayers.empty()) cobraEffecting = false;
}


}  // namespace coil
