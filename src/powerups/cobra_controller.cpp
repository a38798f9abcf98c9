/*
 * Runs one cobra's strike on the pieces near its square. ActivateCobra gathers the pieces and
 * their squares, lets FindCobraStrike choose the victims, turns the sprite, triggers the animation
 * and starts each victim's CobraAttack. The animator and sprite looked up in Awake and Start are
 * optional: without them the victims are still struck.
 */
#include "powerups/cobra_controller.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/render/sprite_renderer.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "rules/cobra_strike.h"

namespace coil {

void CobraController::Awake() { cobraAnim = GetComponent<Animator>(); }

void CobraController::Start() {
  if (transform().childCount() > 0) cobraSprite = transform().GetChild(0)->gameObject().GetComponent<SpriteRenderer>();
}

void CobraController::SetMirrored(bool mirrored) {
  if (cobraSprite) cobraSprite->flipX = mirrored;
}

// With alreadyInverted set, true draws the sprite unflipped and false flips it.
void CobraController::InvertTheCobra(bool left) { SetMirrored(left != alreadyInverted); }

void CobraController::Strike(int distance) {
  if (cobraAnim) cobraAnim->SetTrigger(STRIKE_TRIGGER + std::to_string(distance));
}

void CobraController::ActivateCobra() {
  foundPlayer = false;
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager) return;
  const int s = currentIndex;
  std::vector<PlayerMovement*> pieces;
  std::vector<int> squares;
  for (std::size_t i = 0; i < manager->activePlayers.size() && i < manager->dicePlayers.size(); ++i) {
    PlayerMovement* piece = manager->dicePlayers[i];
    // Skipped before either list grows: pieces and squares must stay parallel, because
    // strike.struck indexes the one by positions in the other.
    if (!piece) continue;
    pieces.push_back(piece);
    // A finished piece has left the board; striking it would wait for a return that never comes.
    squares.push_back(piece->isReachedEnd ? 0 : piece->Square());
  }
  CobraStrike strike = FindCobraStrike(s, squares);
  DebugLog& log = app().log();
  // A strike at distance 2 logs steps 1 and 2; with none found, the whole reach is logged.
  for (int d = 1; d <= (strike.distance > 0 ? strike.distance : COBRA_REACH); ++d) {
    log.Log("Index i: " + std::to_string(s));
    for (const PlayerMovement* piece : pieces) {
      log.Log("P:" + std::to_string(piece->Square()) + " +i" + std::to_string(s + d) + " -i" + std::to_string(s - d));
    }
  }
  // With nobody in reach the cobra still plays the strike of distance 1, but foundPlayer stays
  // false and no piece is attacked.
  if (strike.struck.empty()) {
    SetMirrored(!alreadyInverted);
    Strike(1);
    return;
  }
  const std::string sign = strike.ahead ? "+" : "-";
  SetMirrored(strike.ahead ? alreadyInverted : !alreadyInverted);
  Strike(strike.distance);
  foundPlayer = true;
  for (std::size_t k = 0; k < strike.struck.size(); ++k) {
    log.Log("Attack" + sign + (k == 0 ? ": " : "M: ") + std::to_string(strike.square));
    StartCoroutine(pieces[strike.struck[k]]->CobraAttack(strike.distance));
  }
}

}  // namespace coil
