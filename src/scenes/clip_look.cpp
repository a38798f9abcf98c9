#include "scenes/clip_look.h"

#include "engine/anim/animator.h"
#include "engine/world/game_object.h"

namespace coil {

void ClipLook::Update() {
  if (!animator || !look) return;
  bool on = animator->currentClip() == clip;
  if (look->activeSelf() != on) look->SetActive(on);
}

}  // namespace coil
