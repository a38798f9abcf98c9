#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

namespace coil::net {

// Coarse timers for many connections under one asio timer: each entry waits in the slot of the
// tick it is due in, and the wheel sleeps until the end of the earliest such tick, so a thread
// whose connections are all quiet is not woken once a tick. Entries unlink themselves when
// destroyed, so an owner never has to remember to cancel. One per I/O thread.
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

  TimerWheel(asio::io_context& io, std::chrono::milliseconds tick, size_t slots = 512);
  ~TimerWheel();
  TimerWheel(const TimerWheel&) = delete;
  TimerWheel& operator=(const TimerWheel&) = delete;

  // Fires `entry` at `due` or up to one tick later; replaces its earlier schedule.
  void Schedule(Entry& entry, Clock::time_point due);
  void Cancel(Entry& entry);
  size_t Waiting() const { return waiting; }

 private:
  int64_t TickOf(Clock::time_point t) const { return t.time_since_epoch() / tick; }
  // Wakes at the end of tick `dueTick` unless already waking as early.
  void ArmFor(int64_t dueTick);
  // The earliest tick from nextTick on that holds an entry due in it; nothing when none waits.
  std::optional<int64_t> NextDueTick() const;
  void Turn();

  asio::steady_timer timer;
  std::chrono::milliseconds tick;
  std::vector<Entry*> slots;  // heads of doubly-linked lists
  int64_t nextTick = 0;       // the first tick not yet fired
  size_t waiting = 0;
  bool armed = false;
  int64_t armedTick = 0;     // the tick whose end the timer waits for, while armed
  uint64_t armings = 0;      // a wait replaced by an earlier one finds its number stale
};

}  // namespace coil::net
