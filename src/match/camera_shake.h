#pragma once

#include <string_view>

#include "engine/core/vec.h"
#include "engine/world/component.h"
#include "engine/world/transform.h"

namespace coil {

// Shakes a transform while `shakeDuration` lasts, then puts it back where it was.
class CameraShake : public Component {
 public:
  Transform* camTransform = nullptr;  // its own transform when the scene sets none
  static constexpr std::string_view DRAW_PURPOSE = "shake";
  float shakeDuration = 0;            // seconds left
  float shakeAmount = 0.7f;           // scene units at most
  float decreaseFactor = 1.0f;        // seconds of shake spent per second
  Vec3 originalPos;

  // Idle once the shake is over and the transform is back.
  std::int64_t IdleFrames(const FrameStep&, std::int64_t limit) const override {
    return !camTransform || (shakeDuration == 0 && camTransform->localPosition == originalPos) ? limit : 0;
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace coil
