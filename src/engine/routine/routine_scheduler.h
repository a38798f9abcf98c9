#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/life_token.h"
#include "engine/routine/routine.h"

namespace coil {

class Component;
class GameObject;
struct FrameStep;
struct Time;

// Runs the timed routines and delayed calls of one world, in the order they were started.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait.
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle& handle);
  void StopAllOf(const Component& owner);
  void StopAllOnObject(const GameObject& object);

  void Invoke(Component& owner, std::function<void()> call, double delaySeconds);
  void CancelInvokes(const Component& owner);

  // Frame phases: routines waiting for the next frame, seconds or a condition (and delayed
  // calls), then, later in the frame, those waiting for its end.
  void RunFramePhase();
  void RunEndOfFramePhase();

  // Skipping idle frames: how many of the coming frames no routine resumes and no delayed call
  // is due, at most `limit` (a counting wait is watched frame by frame: see CountingDone).
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const;
  // A counting wait would resume in the next frame.
  bool CountingDone() const;
  // One skipped frame's count of every counting wait.
  void TickCounting(double deltaTime);

  std::size_t RunningCount() const;
  // A routine runs or a delayed call is due later.
  bool HasWork() const;
  // Drops every routine and delayed call without running them.
  void Clear();

 private:
  friend class RoutineHandle;
  using Record = RoutineHandle::Record;

  void StopWhere(const std::function<bool(const Record&)>& match);
  void Resume(const std::shared_ptr<Record>& record);
  void Finish(const std::shared_ptr<Record>& record);
  void Compact();

  const Time& time_;
  std::vector<std::shared_ptr<Record>> routines_;
  struct Delayed {
    const Component* owner;
    LifeToken::Watch ownerAlive;
    std::function<void()> call;
    double dueAt;  // scaled seconds since start
    bool cancelled = false;
  };
  std::vector<Delayed> delayed_;
  bool inEndOfFrame_ = false;
  bool needsCompact_ = false;
};

}  // namespace coil
