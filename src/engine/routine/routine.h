#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace coil {

class Component;
class RoutineScheduler;

// What a suspended routine waits for. The scheduler reads it after each resume.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Condition, Counting };
  Kind kind = Kind::None;
  double seconds = 0;              // Seconds, RealSeconds: how long, from the moment of the wait
  std::function<bool()> condition;  // Condition; Counting: when it holds, the routine resumes
  std::function<void(double)> tick;  // Counting: one frame's count, given its deltaTime
};

// A timed routine: a C++20 coroutine run by the scheduler of one world. Created suspended;
// Component::StartCoroutine runs it at once up to its first wait.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Every awaiter only records its wait in the promise; the scheduler decides when to resume.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the routine phase of the next frame.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}, {}}}; }
// Resumes once `seconds` of scaled time have passed (never while the time scale is 0).
inline detail::WaitAwaiter WaitForSeconds(double seconds) { return {{RoutineWait::Kind::Seconds, seconds, {}, {}}}; }
// Resumes once `seconds` of unscaled time have passed.
inline detail::WaitAwaiter WaitForRealSeconds(double seconds) { return {{RoutineWait::Kind::RealSeconds, seconds, {}, {}}}; }
// Resumes at the end of the current frame, after trigger events and before drawing.
inline detail::WaitAwaiter EndOfFrame() { return {{RoutineWait::Kind::EndOfFrame, 0, {}, {}}}; }
// Resumes in the first routine phase in which `condition` holds; checked once per frame.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Condition, 0, std::move(condition), {}}};
}
// A countdown that sums its frames' times: in the routine phase of each frame to come, resumes
// once `done` holds, and otherwise calls `tick(deltaTime)`. A runner that jumps over idle frames
// calls `tick` once for each frame it skips, so the sums stay what stepping makes them; `tick`
// may change only what no component's Update reads (its own count, a fill shown on screen).
inline detail::WaitAwaiter WaitCounting(std::function<bool()> done, std::function<void(double)> tick) {
  return {{RoutineWait::Kind::Counting, 0, std::move(done), std::move(tick)}};
}

// Names one started routine. Stopping a finished or stopped routine does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  void Stop();
  explicit operator bool() const { return IsRunning(); }

 private:
  friend class RoutineScheduler;
  struct Record;
  explicit RoutineHandle(std::weak_ptr<Record> record) : record_(std::move(record)) {}
  std::weak_ptr<Record> record_;
};

// Waits until another routine has finished or been stopped.
inline detail::WaitAwaiter WaitFor(RoutineHandle other) {
  return WaitUntil([other] { return !other.IsRunning(); });
}

}  // namespace coil
