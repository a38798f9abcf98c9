#pragma once

#include <string>

#include "engine/world/component.h"

namespace coil {

class Animator;
class GameObject;

// Shows `look` while `animator` plays `clip`: the drawn side of the power-up buttons'
// "Activate" and the avatars' "Pop".
class ClipLook : public Component {
 public:
  Animator* animator = nullptr;
  std::string clip;
  GameObject* look = nullptr;

 protected:
  void Update() override;
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;
};

}  // namespace coil
