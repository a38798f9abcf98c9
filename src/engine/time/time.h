#pragma once

#include <cstdint>

namespace coil {

// The clock of one world as the frame sees it. The backend supplies each frame's real length;
// nothing in the game reads the wall clock directly.
struct Time {
  double deltaTime = 0;          // scaled seconds of this frame
  double time = 0;               // scaled seconds since start
  double unscaledDeltaTime = 0;  // seconds of this frame
  double unscaledTime = 0;       // seconds since start
  double timeScale = 1;          // 0 pauses scaled time
  std::int64_t frameCount = 0;

  void Advance(double frameSeconds) {
    unscaledDeltaTime = frameSeconds;
    unscaledTime += frameSeconds;
    deltaTime = frameSeconds * timeScale;
    time += deltaTime;
    ++frameCount;
  }

  // Time the app spent in the background, where no frames run: the real-time clock still
  // sees it (the 10-second absence rule reads it), scaled time does not.
  void PassInBackground(double seconds) { unscaledTime += seconds; }
};

}  // namespace coil
