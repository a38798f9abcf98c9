#include "backends/headless/headless_runner.h"

namespace coil {

void HeadlessRunner::Step(int frameCount) {
  for (int i = 0; i < frameCount; ++i) {
    app_.Frame(frameTime_);
    ++frames_;
  }
}

std::int64_t HeadlessRunner::SkipIdle(std::int64_t maxFrames, double runsFrom) {
  if (!skipIdle_ || maxFrames <= 0) return 0;
  const std::int64_t idle = app_.IdleFrames(frameTime_, maxFrames);
  const std::int64_t skipped = idle > 0 ? app_.SkipFrames(idle, frameTime_, runsFrom) : 0;
  frames_ += skipped;
  skipped_ += skipped;
  return skipped;
}

void HeadlessRunner::AdvanceSeconds(double seconds) {
  // Whole frames, with a little slack so that 1.0 s at 1/60 s is exactly 60 frames.
  double target = app_.time().unscaledTime + seconds - frameTime_ * 1e-6;
  while (app_.time().unscaledTime < target) {
    // Never past the frame that reaches the target, which runs.
    SkipIdle(FrameStep::FOREVER, target);
    Step();
  }
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames) {
  for (std::int64_t i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    // `done` reads the state, which skipped frames leave as it is: the last frame runs.
    i += SkipIdle(maxFrames - i - 1);
    Step();
  }
  return done();
}

}  // namespace coil
