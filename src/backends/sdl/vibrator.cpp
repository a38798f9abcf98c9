/*
 * Opens the first haptic device that can rumble and holds it until destruction. A hit that cannot
 * be played there only sets a deadline, and the shake offset is worked out from that deadline and
 * the time passed in.
 */
#include "backends/sdl/vibrator.h"

#include <cmath>

namespace coil {

Vibrator::Vibrator(bool useHaptics) {
  if (!useHaptics) return;
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
    } else if (h) {
      SDL_HapticClose(h);
    }
  }
}

Vibrator::~Vibrator() {
  if (haptic_) SDL_HapticClose(haptic_);
}

void Vibrator::Vibrate(double now) {
  if (haptic_ && SDL_HapticRumblePlay(haptic_, 0.6f, 250) == 0) return;
  shakeUntil_ = now + SHAKE_SECONDS;
}

Vec2 Vibrator::ShakeOffset(double now) const {
  if (!shaking(now)) return {};
  double left = (shakeUntil_ - now) / SHAKE_SECONDS;  // 1 → 0 as the shake dies down
  double t = SHAKE_SECONDS - (shakeUntil_ - now);
  // With 0.15 s of the 0.3 s left, the strength is 0.5 × 7 = 3.5 pixels sideways and at most 2.1
  // up or down.
  float strength = static_cast<float>(left) * SHAKE_PIXELS;
  return {strength * static_cast<float>(std::sin(t * 2 * 3.14159 * 23)),
          strength * 0.6f * static_cast<float>(std::cos(t * 2 * 3.14159 * 17))};
}

}  // namespace coil
