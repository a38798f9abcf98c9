#pragma once

#include <cstdint>
#include <functional>

#include "engine/app/app.h"

namespace coil {

// Drives one App with a fixed frame time and no window: the clock of tests, the simulator and
// the scenario runner. Nothing waits on the wall clock.
class HeadlessRunner {
 public:
  static constexpr double DEFAULT_FRAME_TIME = 1.0 / 60.0;  // seconds

  explicit HeadlessRunner(App& app, double frameTime = DEFAULT_FRAME_TIME) : app_(app), frameTime_(frameTime) {}

  App& app() { return app_; }
  double frameTime() const { return frameTime_; }
  void SetFrameTime(double seconds) { frameTime_ = seconds; }
  std::int64_t frames() const { return frames_; }

  void Step(int frameCount = 1);
  // Runs whole frames until at least `seconds` of unscaled time have passed.
  void AdvanceSeconds(double seconds);
  // Runs frames until `done` holds (checked before each frame) or `maxFrames` have run;
  // says whether it held.
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames);

 private:
  App& app_;
  double frameTime_;
  std::int64_t frames_ = 0;
};

}  // namespace coil
