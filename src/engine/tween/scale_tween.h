#pragma once

#include <functional>

#include "engine/core/vec.h"
#include "engine/world/component.h"

namespace coil {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, OutBack };
float Evaluate(Ease ease, float t);

// Scales its object from where it is to `to` over `duration`; with ping-pong it goes back and
// forth for ever (or `repeats` legs). Driven by scaled time, stopped with its object.
class ScaleTween : public Component {
 public:
  Vec3 from;
  Vec3 to;
  double duration = 1;  // seconds per leg
  Ease ease = Ease::Linear;
  bool pingPong = false;
  int repeats = -1;  // legs after the first, -1 for ever (ping-pong only)
  std::function<void()> onComplete;

  bool running() const { return running_; }
  bool IsAnimating() const override { return running_; }
  std::int64_t IdleFrames(const FrameStep&, std::int64_t limit) const override { return running_ ? 0 : limit; }
  void Cancel() { running_ = false; }

  // Starts (or restarts) a tween of the object's local scale, reusing its tween component.
  static ScaleTween& Scale(GameObject& object, Vec3 to, double duration, Ease ease = Ease::Linear);

 protected:
  void Update() override;

 private:
  double elapsed_ = 0;
  bool forward_ = true;
  bool running_ = false;
};

}  // namespace coil
