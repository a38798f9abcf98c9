/*
 * Switches the look on or off to match the current clip. With both pointers set, a mismatch allows
 * no idle frames, which leaves Update to correct it.
 */
#include "scenes/clip_look.h"

#include "engine/anim/animator.h"
#include "engine/world/game_object.h"

namespace coil {

std::int64_t ClipLook::IdleFrames(const FrameStep&, std::int64_t limit) const {
  if (!animator || !look) return limit;
  return look->activeSelf() == (animator->currentClip() == clip) ? limit : 0;
}

void ClipLook::Update() {
  if (!animator || !look) return;
  bool on = animator->currentClip() == clip;
  if (look->activeSelf() != on) look->SetActive(on);
}

}  // namespace coil
