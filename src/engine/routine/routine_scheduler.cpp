/*
 * Keeps a world's started coroutines and delayed calls in two lists and advances them from the
 * frame phases. Start and both phases go through Resume, which runs a coroutine to its next wait
 * and stamps its record with the frame, phase and due time that later decide when it is ready.
 * Finished records stay listed until Compact sweeps them at the end of a phase, so index loops
 * hold while routines start or stop others. IdleFrames, CountingDone and TickCounting read the
 * same waits for a caller that jumps over idle frames.
 */
#include "engine/routine/routine_scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/time/time.h"
#include "engine/world/component.h"
#include "engine/world/game_object.h"

namespace coil {

// The scheduler's list owns the record and handles watch it weakly, so a handle to a swept record
// simply reports that it isn't running. The coroutine frame belongs to the record and is destroyed
// by Finish or Clear.
struct RoutineHandle::Record {
  Routine::Handle coroutine;
  RoutineScheduler* scheduler = nullptr;
  // owner and object are compared by address and not dereferenced; ownerAlive tells whether the
  // component still exists.
  const Component* owner = nullptr;
  const GameObject* object = nullptr;
  LifeToken::Watch ownerAlive;
  std::int64_t waitFrame = 0;   // the frame in which the current wait began
  bool waitInEndOfFrame = false;  // ...and whether it began in that frame's end-of-frame phase
  double dueAt = 0;             // Seconds and RealSeconds waits
  // True while the coroutine is on the call stack, when its frame must not be destroyed.
  bool executing = false;
  bool stopped = false;
};

bool RoutineHandle::IsRunning() const {
  auto record = record_.lock();
  return record && !record->stopped;
}

void RoutineHandle::Stop() {
  if (auto record = record_.lock()) record->scheduler->Stop(*this);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  for (auto& record : routines_) {
    // Marked before the frame is destroyed, so a Stop call from a destructor of the routine's
    // locals finds nothing left to do.
    record->stopped = true;
    if (record->coroutine) record->coroutine.destroy();
    record->coroutine = {};
  }
  routines_.clear();
  delayed_.clear();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  auto record = std::make_shared<Record>();
  record->coroutine = routine.Release();
  record->scheduler = this;
  record->owner = &owner;
  record->object = &owner.gameObject();
  record->ownerAlive = owner.Watcher();
  // An empty Routine is never listed and yields an empty handle.
  if (!record->coroutine) return {};
  // Listed before its first run, so that run can already be stopped through its owner, and
  // routines it starts come after it.
  routines_.push_back(record);
  RoutineHandle handle{record};
  Resume(record);
  return handle;
}

void RoutineScheduler::Stop(RoutineHandle& handle) {
  auto record = handle.record_.lock();
  if (!record || record->stopped) return;
  record->stopped = true;
  // A routine that stops itself is destroyed once it suspends, never while it runs.
  if (!record->executing) Finish(record);
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  StopWhere([&](const Record& r) { return r.owner == &owner; });
}

void RoutineScheduler::StopAllOnObject(const GameObject& object) {
  StopWhere([&](const Record& r) { return r.object == &object; });
}

void RoutineScheduler::StopWhere(const std::function<bool(const Record&)>& match) {
  // The size is read anew on each pass and the record is held by copy, because destroying a
  // coroutine runs its locals' destructors, which may start further routines.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    auto record = routines_[i];
    if (record->stopped || !match(*record)) continue;
    RoutineHandle handle{record};
    Stop(handle);
  }
}

// Due times are in scaled time. With zero delay, a call queued by a routine during the frame phase
// still runs in that phase, while one queued by another delayed call waits for the next.
void RoutineScheduler::Invoke(Component& owner, std::function<void()> call, double delaySeconds) {
  delayed_.push_back({&owner, owner.Watcher(), std::move(call), time_.time + delaySeconds});
}

void RoutineScheduler::CancelInvokes(const Component& owner) {
  for (auto& d : delayed_) {
    // Only marked, since this may be called while RunFramePhase walks the list; the entry is
    // erased there.
    if (d.owner == &owner) d.cancelled = true;
  }
}

void RoutineScheduler::Resume(const std::shared_ptr<Record>& record) {
  auto& promise = record->coroutine.promise();
  // Cleared so that a suspension which records no wait shows up as None below.
  promise.wait = {};
  record->executing = true;
  record->coroutine.resume();
  record->executing = false;
  if (promise.error) {
    // Copied out first, because Finish destroys the promise that holds it. The exception then
    // reaches whoever called Start or ran the phase.
    auto error = promise.error;
    Finish(record);
    std::rethrow_exception(error);
  }
  // Covers a routine that stopped itself during this run: Stop left its destruction to this point.
  if (record->stopped || record->coroutine.done()) {
    Finish(record);
    return;
  }
  // Stamped after the run, so a wait counts from the moment of suspension: WaitForSeconds(2.5) at
  // time 10 is due at 12.5.
  record->waitFrame = time_.frameCount;
  record->waitInEndOfFrame = inEndOfFrame_;
  switch (promise.wait.kind) {
    case RoutineWait::Kind::Seconds: record->dueAt = time_.time + promise.wait.seconds; break;
    case RoutineWait::Kind::RealSeconds: record->dueAt = time_.unscaledTime + promise.wait.seconds; break;
    case RoutineWait::Kind::None:
      assert(false && "a routine suspended on something other than a routine wait");
      break;
    default: break;
  }
}

void RoutineScheduler::Finish(const std::shared_ptr<Record>& record) {
  record->stopped = true;
  if (record->coroutine) {
    record->coroutine.destroy();
    record->coroutine = {};
  }
  needsCompact_ = true;
}

void RoutineScheduler::RunFramePhase() {
  // Resuming may start or stop routines and grow the list: iterate by index over what existed
  // when the phase began.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto record = routines_[i];
    // A wait always lasts into a later frame than the one it began in.
    if (record->stopped || record->waitFrame >= time_.frameCount) continue;
    // Routines of a destroyed owner are not resumed; they are dropped when this phase next reaches
    // them.
    if (record->ownerAlive.expired()) {
      Finish(record);
      continue;
    }
    const RoutineWait& wait = record->coroutine.promise().wait;
    bool ready = false;
    switch (wait.kind) {
      case RoutineWait::Kind::NextFrame: ready = true; break;
      case RoutineWait::Kind::Seconds: ready = time_.time >= record->dueAt; break;
      case RoutineWait::Kind::RealSeconds: ready = time_.unscaledTime >= record->dueAt; break;
      case RoutineWait::Kind::Condition: ready = wait.condition(); break;
      case RoutineWait::Kind::Counting:
        // Asked before counting, so the resuming frame adds no tick. With a goal of 1.0 and frames
        // of 0.5, two frames tick and the third resumes.
        ready = wait.condition();
        if (!ready) wait.tick(time_.deltaTime);
        break;
      default: break;
    }
    if (ready && !record->stopped) Resume(record);
  }

  std::size_t delayedCount = delayed_.size();
  for (std::size_t i = 0; i < delayedCount; ++i) {
    if (delayed_[i].cancelled || delayed_[i].ownerAlive.expired()) {
      delayed_[i].cancelled = true;
      continue;
    }
    if (time_.time < delayed_[i].dueAt) continue;
    // Marked as spent and moved out before it runs: the call may queue others and so move the
    // vector's storage.
    delayed_[i].cancelled = true;
    auto call = std::move(delayed_[i].call);
    call();
  }
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
  Compact();
}

void RoutineScheduler::RunEndOfFramePhase() {
  // Resume copies this flag into the record, which separates a wait begun earlier in this frame,
  // due now, from one begun in this phase, due next frame.
  inEndOfFrame_ = true;
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto record = routines_[i];
    if (record->stopped || record->coroutine.promise().wait.kind != RoutineWait::Kind::EndOfFrame) continue;
    // One that began waiting in this very phase waits for the next frame's end.
    if (record->waitFrame == time_.frameCount && record->waitInEndOfFrame) continue;
    Resume(record);
  }
  inEndOfFrame_ = false;
  Compact();
}

void RoutineScheduler::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // Erasing keeps the remaining order, so routines still run in the order they were started.
  std::erase_if(routines_, [](const std::shared_ptr<Record>& r) { return r->stopped && !r->executing; });
}

std::int64_t RoutineScheduler::IdleFrames(const FrameStep& step, std::int64_t limit) const {
  for (const auto& record : routines_) {
    // The limit is handed on from wait to wait: if one leaves 40 of 100 frames, the next is asked
    // about 40.
    if (limit == 0) return 0;
    if (record->stopped) continue;
    if (record->ownerAlive.expired()) return 0;  // finished in the next routine phase
    switch (record->coroutine.promise().wait.kind) {
      case RoutineWait::Kind::Seconds: limit = step.FramesBefore(record->dueAt, limit); break;
      case RoutineWait::Kind::RealSeconds: limit = step.FramesBeforeUnscaled(record->dueAt, limit); break;
      // Puts no bound on the skip; the caller has to check CountingDone and call TickCounting for
      // each frame.
      case RoutineWait::Kind::Counting: break;
      default: return 0;  // the next frame, its end, or a condition of anything
    }
  }
  for (const Delayed& d : delayed_) {
    if (limit == 0) return 0;
    if (!d.cancelled && !d.ownerAlive.expired()) limit = step.FramesBefore(d.dueAt, limit);
  }
  return limit;
}

bool RoutineScheduler::CountingDone() const {
  return std::any_of(routines_.begin(), routines_.end(), [](const std::shared_ptr<Record>& r) {
    if (r->stopped) return false;
    const RoutineWait& wait = r->coroutine.promise().wait;
    return wait.kind == RoutineWait::Kind::Counting && wait.condition();
  });
}

// Doesn't ask whether a count is done, so CountingDone has to be checked before each call, or a
// count runs past its goal.
void RoutineScheduler::TickCounting(double deltaTime) {
  for (const auto& record : routines_) {
    if (record->stopped) continue;
    RoutineWait& wait = record->coroutine.promise().wait;
    if (wait.kind == RoutineWait::Kind::Counting) wait.tick(deltaTime);
  }
}

// A routine whose owner is gone still counts until the frame phase drops it, whereas a delayed
// call of such an owner does not.
bool RoutineScheduler::HasWork() const {
  return RunningCount() > 0 ||
         std::any_of(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.cancelled && !d.ownerAlive.expired(); });
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](const auto& r) { return !r->stopped; }));
}

}  // namespace coil
