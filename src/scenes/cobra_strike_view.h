#pragma once

#include "engine/world/component.h"

namespace coil {

class Animator;
class CameraShake;
class CobraController;

// How a cobra's strike looks: while a strike clip plays, the picture lunges the way it faces
// and grows, then settles back; a strike that found a piece shakes the board at its end.
class CobraStrikeView : public Component {
 public:
  static constexpr float LUNGE = 0.5f;  // of a square's spacing per square of reach
  static constexpr float GROW = 0.35f;  // extra scale at the height of the lunge
  CameraShake* shake = nullptr;
  float shakeSeconds = 0.35f;

  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  CobraController* cobra_ = nullptr;
  Animator* animator_ = nullptr;
  bool atRest_ = false;  // the picture sits unmoved at its square
  int Reach() const;     // squares of the strike playing, 0 for none
};

}  // namespace coil
