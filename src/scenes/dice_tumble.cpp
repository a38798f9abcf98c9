/*
 * Swaps the still face for a tumbling die while the roll clip plays, and back when it ends. Update
 * and SkipFrames share Pose, which works from the clip's time alone, so skipped frames cause no
 * drift.
 */
#include "scenes/dice_tumble.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/world/game_object.h"

namespace coil {

namespace {
constexpr const char* ROLL_CLIP = "Roll";
constexpr double PI = 3.14159265358979;
}  // namespace

bool DiceTumble::Rolling() const { return animator && animator->enabled() && animator->currentClip() == ROLL_CLIP; }

// Until the face is back, a frame is still to come even when the animator has stopped.
bool DiceTumble::IsAnimating() const { return shown_ || Rolling(); }

void DiceTumble::Pose() {
  double t = animator->clipTime();
  // At 0.2 s the quarter is 2, so only flipY is set; the pattern repeats every four quarters.
  int quarter = static_cast<int>(t / TURN_SECONDS);
  rolling->flipX = (quarter & 1) != 0;
  rolling->flipY = (quarter & 2) != 0;
  double progress = std::min(1.0, animator->normalizedTime());
  // The sine touches zero every 0.15 s, and the shrinking `1 - progress` lowers the hops until
  // none is left at the clip's end.
  float hop = HOP * static_cast<float>((1 - progress) * std::fabs(std::sin(PI * t / (2 * TURN_SECONDS))));
  rolling->gameObject().transform().localPosition.y = hop;
}

bool DiceTumble::SkipFrames(std::int64_t, double) {
  if (!rolling || !face || !Rolling()) return false;
  Pose();
  return true;
}

void DiceTumble::Update() {
  if (!rolling || !face) return;
  bool roll = Rolling();
  GameObject& tumbler = rolling->gameObject();
  if (roll) Pose();
  if (roll == shown_) return;
  shown_ = roll;
  face->SetEnabled(!roll);
  tumbler.SetActive(roll);
}

}  // namespace coil
