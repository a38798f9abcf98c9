#pragma once

#include <SDL.h>

#include "engine/core/vec.h"

namespace coil {

// The phone's vibration: a rumble where SDL finds a haptic device, otherwise a short shake of
// the picture so the player still feels the hit.
class Vibrator {
 public:
  static constexpr double SHAKE_SECONDS = 0.3;
  static constexpr float SHAKE_PIXELS = 7;  // at full strength, at 100 pixels per unit

  explicit Vibrator(bool useHaptics);
  ~Vibrator();
  Vibrator(const Vibrator&) = delete;
  Vibrator& operator=(const Vibrator&) = delete;

  // `now` in seconds of the caller's clock.
  void Vibrate(double now);
  // The picture's offset at `now`, in pixels at 100 pixels per unit; zero when still.
  Vec2 ShakeOffset(double now) const;
  bool shaking(double now) const { return now < shakeUntil_; }
  bool hasRumble() const { return haptic_ != nullptr; }

 private:
  SDL_Haptic* haptic_ = nullptr;
  double shakeUntil_ = -1;
};

}  // namespace coil
