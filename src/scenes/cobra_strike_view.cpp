/*
 * Drives the cobra picture's position and scale from the progress of its strike clip. Reach maps
 * the current clip to a distance, and Update turns that and the clip's time into a lunge out and
 * back. IdleFrames reads the `atRest_` that Update sets, so a resting cobra can be skipped.
 */
#include "scenes/cobra_strike_view.h"

#include <cmath>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world/game_object.h"
#include "match/camera_shake.h"
#include "powerups/cobra_controller.h"
#include "scenes/board_geometry.h"

namespace coil {

void CobraStrikeView::Start() {
  cobra_ = GetComponent<CobraController>();
  animator_ = GetComponent<Animator>();
  if (!animator_ || !cobra_) return;
  animator_->Event("Struck").Add(
      [this](int) {
        // Back to its resting side once the strike is over.
        cobra_->InvertTheCobra(false);
        if (shake && cobra_->foundPlayer) shake->shakeDuration = shakeSeconds;
      },
      Watcher());
}

int CobraStrikeView::Reach() const {
  const std::string& clip = animator_->currentClip();
  return clip == "Strike1" ? 1 : clip == "Strike2" ? 2 : 0;
}

std::int64_t CobraStrikeView::IdleFrames(const FrameStep&, std::int64_t limit) const {
  return !animator_ || !cobra_ || !cobra_->cobraSprite || (atRest_ && Reach() == 0) ? limit : 0;
}

void CobraStrikeView::Update() {
  if (!animator_ || !cobra_ || !cobra_->cobraSprite) return;
  Transform& picture = cobra_->cobraSprite->transform();
  int reach = Reach();
  // At rest most of the match: nothing to move once the picture is back in place.
  if (reach == 0 && atRest_) return;
  // The first pass without reach still runs to the end, which puts the picture back at zero offset
  // and scale 1; only later ones return early.
  atRest_ = reach == 0;
  float t = reach > 0 ? static_cast<float>(std::sin(std::numbers::pi * std::min(1.0, animator_->normalizedTime()))) : 0;
  float facing = cobra_->cobraSprite->flipX ? -1.0f : 1.0f;
  // Halfway through Strike2 the sine is 1, so the offset is 0.5 * 2 * 0.45 = 0.45 units and the
  // scale 1.35.
  picture.localPosition = {facing * t * LUNGE * reach * SQUARE_SPACING, 0, 0};
  float s = 1 + GROW * t;
  picture.localScale = {s, s, 1};
}

}  // namespace coil
