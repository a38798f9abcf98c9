#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/app/app.h"

namespace coil {

// Drives one App with a fixed frame time and no window: the clock of tests, the simulator and
// the scenario runner. Nothing waits on the wall clock.
//
// With idle frames skipped, the runner jumps over the frames in which the App says nothing
// would happen but clocks (App::IdleFrames), with exactly the outcome of running them; the
// frames count as run. Only the state can be read between frames then, so a `done` of
// RunUntil must read the state, not the frame count or the clock.
class HeadlessRunner {
 public:
  static constexpr double DEFAULT_FRAME_TIME = 1.0 / 60.0;  // seconds

  explicit HeadlessRunner(App& app, double frameTime = DEFAULT_FRAME_TIME) : app_(app), frameTime_(frameTime) {}

  App& app() { return app_; }
  double frameTime() const { return frameTime_; }
  void SetFrameTime(double seconds) { frameTime_ = seconds; }
  std::int64_t frames() const { return frames_; }
  std::int64_t framesSkipped() const { return skipped_; }  // of frames(), those jumped over
  void SetSkipIdleFrames(bool skip) { skipIdle_ = skip; }
  bool skipsIdleFrames() const { return skipIdle_; }

  void Step(int frameCount = 1);
  // Jumps over at most `maxFrames` idle frames (none unless skipping is on), never over a frame
  // whose unscaled time reaches `runsFrom` (a caller's own deadline); how many it passed.
  std::int64_t SkipIdle(std::int64_t maxFrames, double runsFrom = std::numeric_limits<double>::infinity());
  // Runs whole frames until at least `seconds` of unscaled time have passed.
  void AdvanceSeconds(double seconds);
  // Runs frames until `done` holds (checked before each frame) or `maxFrames` have run;
  // says whether it held.
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames);

 private:
  App& app_;
  double frameTime_;
  std::int64_t frames_ = 0;
  std::int64_t skipped_ = 0;
  bool skipIdle_ = false;
};

}  // namespace coil
