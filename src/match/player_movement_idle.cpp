// A piece between two waypoints, for a runner that jumps over idle frames: the frames until it
// arrives only move it, by exactly the steps its Update would take.
#include "engine/time/time.h"
#include "engine/world/transform.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"

namespace coil {

bool PlayerMovement::QuietStride(Stride& stride) const {
  const ManagerOfGame* manager = Manager();
  if (!isMoveAllow || (manager && !manager->IsOfflineMatch()) || HazardInProgress()) return false;
  if (jumpIndex > 0) {
    stride = {true, jumpIndex, 0, 0};
    return true;
  }
  // A walk already planned, forwards, with no cut steps: what Update walks frame by frame.
  if (moveForwardCount == 0 || currentBoardIndex != walkFrom_ || moveForwardCount != walkSteps_) return false;
  if (walk_.landing == Landing::Aborted || walk_.backward) return false;
  stride = {false, currentBoardIndex, moveForwardCount, walkStep_};
  return true;
}

bool PlayerMovement::QuietFrame(Transform& moved, Stride& stride, double deltaTime) const {
  if (stride.slide) {
    // Arriving ends the slide, which the frame must run.
    return !StepTowards(moved, boardWayPoints[static_cast<std::size_t>(stride.at)], 2 * movingSpeed * static_cast<float>(deltaTime));
  }
  if (stride.step >= walk_.actions.size()) return false;
  const MoveAction& action = walk_.actions[stride.step];
  if (action.kind == MoveAction::Kind::Cut) return false;
  if (!StepTowards(moved, boardWayPoints[static_cast<std::size_t>(action.to)], movingSpeed * static_cast<float>(deltaTime))) {
    return true;
  }
  // On a waypoint on the way: counted as Update counts it; the last one lands, in a frame run.
  stride.at = action.to;
  --stride.left;
  ++stride.step;
  return stride.left != 0 && stride.step < walk_.actions.size();
}

std::int64_t PlayerMovement::IdleFrames(const FrameStep& step, std::int64_t limit) const {
  if (!isMoveAllow) return limit;
  Stride stride;
  if (!QuietStride(stride)) return 0;
  // Stepped on the piece itself, as Update steps it, and put back: the same float sums.
  Transform& moved = transform();
  const Vec3 start = moved.localPosition;
  std::int64_t frames = 0;
  while (frames < limit && QuietFrame(moved, stride, step.deltaTime())) ++frames;
  moved.localPosition = start;
  return frames;
}

bool PlayerMovement::SkipFrames(std::int64_t frames, double deltaTime) {
  Stride stride;
  if (!QuietStride(stride)) return false;
  for (std::int64_t i = 0; i < frames; ++i) {
    if (Transform* picture = stride.slide ? nullptr : Picture()) {
      picture->localScale = {PICTURE_SCALE, PICTURE_SCALE, PICTURE_SCALE};
      picture->localPosition = {0, 0, 0};
    }
    QuietFrame(transform(), stride, deltaTime);
  }
  if (!stride.slide) {
    currentBoardIndex = walkFrom_ = stride.at;
    moveForwardCount = walkSteps_ = stride.left;
    walkStep_ = stride.step;
  }
  return true;
}

}  // namespace coil
