#include "backends/headless/headless_runner.h"

namespace coil {

void HeadlessRunner::Step(int frameCount) {
  for (int i = 0; i < frameCount; ++i) {
    app_.Frame(frameTime_);
    ++frames_;
  }
}

void HeadlessRunner::AdvanceSeconds(double seconds) {
  // Whole frames, with a little slack so that 1.0 s at 1/60 s is exactly 60 frames.
  double target = app_.time().unscaledTime + seconds - frameTime_ * 1e-6;
  while (app_.time().unscaledTime < target) Step();
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames) {
  for (std::int64_t i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

}  // namespace coil
