#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace coil::net {

// Coarse timers for many connections under one wake-up time: each entry waits in the slot of the
// tick it is due in, and the wheel asks to be turned at the end of the earliest such tick, so a
// thread whose connections are all quiet is not woken once a tick. Entries unlink themselves
// when destroyed, so an owner never has to remember to cancel. One per I/O thread, whose loop
// sleeps until WakeAt() and then calls Turn().
class TimerWheel {
 public:
  using Clock = std::chrono::steady_clock;

  class Entry {
   public:
    Entry() = default;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    virtual void OnTimer() = 0;

   protected:
    ~Entry() {
      if (wheel) wheel->Cancel(*this);
    }

   private:
    friend class TimerWheel;
    TimerWheel* wheel = nullptr;
    Entry* prev = nullptr;
    Entry* next = nullptr;
    Clock::time_point due{};
    size_t slot = 0;
  };

  explicit TimerWheel(std::chrono::milliseconds tick, size_t slots = 512);
  ~TimerWheel();
  TimerWheel(const TimerWheel&) = delete;
  TimerWheel& operator=(const TimerWheel&) = delete;

  // Fires `entry` at `due` or up to one tick later; replaces its earlier schedule.
  void Schedule(Entry& entry, Clock::time_point due);
  void Cancel(Entry& entry);
  size_t Waiting() const { return waiting; }
  // When Turn() next has work (the end of the earliest due entry's tick); nothing when none waits.
  std::optional<Clock::time_point> WakeAt() const;
  // Fires every entry whose tick has ended.
  void Turn();

 private:
  int64_t TickOf(Clock::time_point t) const { return t.time_since_epoch() / tick; }
  // The earliest tick from nextTick on that holds an entry due in it; nothing when none waits.
  std::optional<int64_t> NextDueTick() const;

  std::chrono::milliseconds tick;
  std::vector<Entry*> slots;  // heads of doubly-linked lists
  int64_t nextTick = 0;       // the first tick not yet fired
  size_t waiting = 0;
  // The tick whose end the wheel waits for: at worst early (an entry cancelled since), never late.
  std::optional<int64_t> wakeTick;
};

}  // namespace coil::net
