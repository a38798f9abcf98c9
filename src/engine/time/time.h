#pragma once

#include <cstdint>
#include <limits>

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

// The clock as a runner that skips frames sees it: the time now and the length of each coming
// frame. Times to come are summed frame by frame, as Advance sums them, never multiplied, so a
// due time read from here falls in exactly the frame that stepping would reach it in.
struct FrameStep {
  static constexpr std::int64_t FOREVER = std::numeric_limits<std::int64_t>::max();
  const Time& now;
  double seconds;  // unscaled length of each coming frame

  double deltaTime() const { return seconds * now.timeScale; }
  // Coming frames whose scaled time stays below `dueAt`, at most `limit`.
  std::int64_t FramesBefore(double dueAt, std::int64_t limit) const {
    return Count(now.time, deltaTime(), dueAt, limit);
  }
  // The same in unscaled time.
  std::int64_t FramesBeforeUnscaled(double dueAt, std::int64_t limit) const {
    return Count(now.unscaledTime, seconds, dueAt, limit);
  }
  // Coming frames for which `keep(unscaledTime)` holds, each frame's time summed, at most `limit`.
  template <class Keep>
  std::int64_t FramesWhileUnscaled(Keep keep, std::int64_t limit) const {
    double t = now.unscaledTime;
    std::int64_t n = 0;
    while (n < limit) {
      t += seconds;
      if (!keep(t)) break;
      ++n;
    }
    return n;
  }

 private:
  static std::int64_t Count(double t, double step, double dueAt, std::int64_t limit) {
    if (dueAt == std::numeric_limits<double>::infinity()) return limit;
    std::int64_t n = 0;
    while (n < limit) {
      t += step;
      if (t >= dueAt) break;
      // A clock that does not move (time scale 0) never gets there.
      if (step <= 0) return limit;
      ++n;
    }
    return n;
  }
};

}  // namespace coil
