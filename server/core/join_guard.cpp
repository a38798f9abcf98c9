/*
 * Works out when a join may be answered, from a miss count and a next free time kept per
 * connection and per address. Schedule books the answer on both, Missed raises both counts, and
 * Decay lowers a count when it is next looked at, so forgiving needs no timer.
 */
#include "core/join_guard.h"

#include <algorithm>
#include <iterator>

namespace coil::server {

JoinGuard::JoinGuard(Duration base, Duration max, Duration forgetAfter)
    : base(base), max(std::max(base, max)), forgetAfter(std::max(forgetAfter, Duration(1))) {}

void JoinGuard::Decay(Pace& pace, TimePoint now) const {
  if (pace.misses == 0 || now - pace.lastMiss < forgetAfter) return;
  const auto steps = (now - pace.lastMiss) / forgetAfter;
  pace.misses = steps >= pace.misses ? 0 : pace.misses - static_cast<int>(steps);
  // Moves on by whole steps only, keeping the remainder: with 10 s per miss, 25 s of quiet
  // forgives two and leaves 5 s towards the third.
  pace.lastMiss += steps * forgetAfter;
}

JoinGuard::Duration JoinGuard::DelayAfter(int misses) const {
  // With a base of 100 ms, no misses give 100 ms and three give 800 ms, up to max.
  return std::min<Duration>(base * (int64_t{1} << std::min(misses, 30)), max);
}

JoinGuard::TimePoint JoinGuard::Schedule(Pace& connection, std::string_view address, TimePoint now) {
  Pace& from = addresses[std::string(address)];
  Decay(connection, now);
  Decay(from, now);
  // An address waits in line only once it has missed: phones sharing one (a carrier's NAT) that
  // only ever hit are not held up by each other.
  const TimePoint start = std::max({now, connection.nextFree, from.misses > 0 ? from.nextFree : now});
  const TimePoint due = start + DelayAfter(std::max(connection.misses, from.misses));
  connection.nextFree = due;
  from.nextFree = std::max(from.nextFree, due);
  return due;
}

void JoinGuard::Miss(Pace& pace, TimePoint now) const {
  Decay(pace, now);
  pace.misses = std::min(pace.misses + 1, 30);
  pace.lastMiss = now;
}

void JoinGuard::Missed(Pace& connection, std::string_view address, TimePoint now) {
  Miss(connection, now);
  Miss(addresses[std::string(address)], now);
}

void JoinGuard::Prune(TimePoint now) {
  for (auto it = addresses.begin(); it != addresses.end();) {
    Decay(it->second, now);
    it = it->second.misses == 0 && it->second.nextFree <= now ? addresses.erase(it) : std::next(it);
  }
}

}  // namespace coil::server
