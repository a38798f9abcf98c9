/*
 * Animates an object's local scale from its value at the start to a target. Scale finds or adds
 * the object's tween and resets all its settings, so ping-pong, repeats or a completion call must
 * be set on the returned reference afterwards. Update then advances it by scaled time.
 */
#include "engine/tween/scale_tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
    case Ease::OutBack: {
      const float c1 = 1.70158f;
      const float c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
  }
  return t;
}

ScaleTween& ScaleTween::Scale(GameObject& object, Vec3 to, double duration, Ease ease) {
  auto* tween = object.GetComponent<ScaleTween>();
  if (!tween) tween = &object.AddComponent<ScaleTween>();
  tween->from = object.transform().localScale;
  tween->to = to;
  tween->duration = duration;
  tween->ease = ease;
  tween->pingPong = false;
  tween->repeats = -1;
  tween->onComplete = nullptr;
  tween->elapsed_ = 0;
  tween->forward_ = true;
  tween->running_ = true;
  return *tween;
}

void ScaleTween::Update() {
  if (!running_) return;
  elapsed_ += world().time().deltaTime;
  float t = duration > 0 ? static_cast<float>(elapsed_ / duration) : 1.0f;
  // Progress may pass 1 on a leg's last frame; Evaluate clamps it, so the leg ends at its end
  // scale.
  float k = Evaluate(ease, forward_ ? t : 1 - t);
  Vec3 scale = from + (to - from) * k;
  transform().localScale = scale;
  if (t < 1) return;
  if (pingPong && repeats != 0) {
    if (repeats > 0) --repeats;
    forward_ = !forward_;
    // Carries the overshoot: with duration 1 and elapsed 1.05, the next leg starts at 0.05.
    elapsed_ -= duration;
    return;
  }
  running_ = false;
  if (onComplete) {
    // The callback may restart this tween through Scale, which clears onComplete, so a copy is
    // run.
    auto done = onComplete;
    done();
  }
}

}  // namespace coil
