// A piece between two waypoints, for a runner that jumps over idle frames: the frames until it
// arrives only move it, by exactly the steps its Update would take.
#include "engine/time/time.h"
#include "engine/world/transform.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"

namespace coil {

bool PlayerMovement::NextStride(Stride& stride) const {
  const ManagerOfGame* manager = Manager();
  if (!isMoveAllow || (manager && !manager->IsOfflineMatch()) || HazardInProgress()) return false;
  if (jumpIndex > 0) {
    stride = {boardWayPoints[static_cast<std::size_t>(jumpIndex)], 2 * movingSpeed, false};
    return true;
  }
  // A walk already planned, on its way to a waypoint, forwards.
  if (moveForwardCount == 0 || currentBoardIndex != walkFrom_ || moveForwardCount != walkSteps_) return false;
  if (walk_.landing == Landing::Aborted || walk_.backward || walkStep_ >= walk_.actions.size()) return false;
  const MoveAction& action = walk_.actions[walkStep_];
  if (action.kind == MoveAction::Kind::Cut) return false;
  stride = {boardWayPoints[static_cast<std::size_t>(action.to)], movingSpeed, true};
  return true;
}

std::int64_t PlayerMovement::IdleFrames(const FrameStep& step, std::int64_t limit) const {
  if (!isMoveAllow) return limit;
  Stride stride;
  if (!NextStride(stride)) return 0;
  // Stepped on the piece itself, as Update steps it, and put back: the same float sums.
  Transform& moved = transform();
  const Vec3 start = moved.localPosition;
  const float delta = stride.speed * static_cast<float>(step.deltaTime());
  std::int64_t frames = 0;
  while (frames < limit && !StepTowards(moved, stride.target, delta)) ++frames;
  moved.localPosition = start;
  return frames;
}

bool PlayerMovement::SkipFrames(std::int64_t frames, double deltaTime) {
  Stride stride;
  if (!NextStride(stride)) return false;
  const float delta = stride.speed * static_cast<float>(deltaTime);
  for (std::int64_t i = 0; i < frames; ++i) {
    if (Transform* picture = stride.walk ? Picture() : nullptr) {
      picture->localScale = {PICTURE_SCALE, PICTURE_SCALE, PICTURE_SCALE};
      picture->localPosition = {0, 0, 0};
    }
    StepTowards(transform(), stride.target, delta);
  }
  return true;
}

}  // namespace coil
