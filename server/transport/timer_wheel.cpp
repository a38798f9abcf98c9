#include "transport/timer_wheel.h"

namespace coil::net {

TimerWheel::TimerWheel(std::chrono::milliseconds tick, size_t slotCount)
    : tick(std::max(tick, std::chrono::milliseconds(1))), slots(std::max<size_t>(slotCount, 1), nullptr) {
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
  if (!wakeTick || dueTick < *wakeTick) wakeTick = dueTick;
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
  // A cancelled entry leaves the wake-up as it was (at worst one that finds nothing) unless it
  // was the last: a stopping server must not linger for a far deadline.
  if (--waiting == 0) wakeTick.reset();
}

std::optional<TimerWheel::Clock::time_point> TimerWheel::WakeAt() const {
  if (!wakeTick) return std::nullopt;
  return Clock::time_point(tick * (*wakeTick + 1));
}

std::optional<int64_t> TimerWheel::NextDueTick() const {
  if (waiting == 0) return std::nullopt;
  const auto laps = static_cast<int64_t>(slots.size());
  // Entries of a later lap share the slots: the earliest of them is the answer when no slot
  // holds one due within this lap (the scan has then seen every entry).
  std::optional<int64_t> later;
  for (int64_t t = nextTick; t < nextTick + laps; ++t) {
    for (const Entry* e = slots[static_cast<size_t>(t % laps)]; e; e = e->next) {
      const int64_t due = TickOf(e->due);
      if (due <= t) return t;
      if (!later || due < *later) later = due;
    }
  }
  return later;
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
  wakeTick = NextDueTick();
}

}  // namespace coil::net
