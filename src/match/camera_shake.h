#pragma once

#include <string_view>

#include "engine/core/vec.h"
#include "engine/world/component.h"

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

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace coil
