#include "transport/timer_wheel.h"

namespace coil::net {

TimerWheel::TimerWheel(asio::io_context& io, std::chrono::milliseconds tick, size_t slotCount)
    : timer(io), tick(std::max(tick, std::chrono::milliseconds(1))), slots(std::max<size_t>(slotCount, 1), nullptr) {
  nextTick = TickOf(Clock::now());
}

TimerWheel::~TimerWheel() {
  for (Entry*& head : slots) {
    for (Entry* e = head; e;) {
      Entry* next = e->next;
      e->wheel = nullptr;
      e->prev = e->next = nullptr;
      e = next;
    }
    head = nullptr;
  }
}

void TimerWheel::Schedule(Entry& entry, Clock::time_point due) {
  Cancel(entry);
  // Never into a slot already passed this lap: it would wait a whole lap.
  const int64_t dueTick = std::max(TickOf(due), nextTick);
  entry.wheel = this;
  entry.due = due;
  entry.slot = static_cast<size_t>(dueTick % static_cast<int64_t>(slots.size()));
  entry.prev = nullptr;
  entry.next = slots[entry.slot];
  if (entry.next) entry.next->prev = &entry;
  slots[entry.slot] = &entry;
  ++waiting;
  Arm();
}

void TimerWheel::Cancel(Entry& entry) {
  if (entry.wheel != this) return;
  if (entry.prev) {
    entry.prev->next = entry.next;
  } else {
    slots[entry.slot] = entry.next;
  }
  if (entry.next) entry.next->prev = entry.prev;
  entry.wheel = nullptr;
  entry.prev = entry.next = nullptr;
  --waiting;
}

void TimerWheel::Arm() {
  if (armed || waiting == 0) return;
  armed = true;
  timer.expires_at(Clock::time_point(tick * (nextTick + 1)));
  timer.async_wait([this](asio::error_code ec) {
    armed = false;
    if (ec) return;
    Turn();
    Arm();
  });
}

void TimerWheel::Turn() {
  const auto now = Clock::now();
  // Only ticks that have ended: everything in their slots this lap is due.
  const int64_t current = TickOf(now);
  // At most one lap per turn: after a long stall every slot is visited once.
  const int64_t first = std::max(nextTick, current - static_cast<int64_t>(slots.size()));
  for (int64_t t = first; t < current; ++t) {
    // Before firing: what a callback schedules for now goes to the next slot, not one passed.
    nextTick = t + 1;
    const size_t slot = static_cast<size_t>(t % static_cast<int64_t>(slots.size()));
    // One at a time from the head: a callback may cancel or destroy any other entry.
    for (bool fired = true; fired;) {
      fired = false;
      for (Entry* e = slots[slot]; e; e = e->next) {
        if (e->due > now) continue;  // a later lap's
        Cancel(*e);
        e->OnTimer();
        fired = true;
        break;
      }
    }
  }
  nextTick = std::max(nextTick, current);
}

}  // namespace coil::net
