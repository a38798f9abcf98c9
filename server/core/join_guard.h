#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>

namespace coil::server {

// Paces joins by name, the one way into a private room, whose name is a short code. Every join by
// name (hit or miss alike, so the timing tells nothing) is answered after a delay that doubles
// with each recent miss, and one connection, or one source address that has missed, gets one
// answer per delay: many connections from a guessing address wait in line instead of guessing
// side by side.
class JoinGuard {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // The pacing state of one connection or one address.
  struct Pace {
    int misses = 0;        // recent ones: one is forgiven per `forgetAfter` of quiet
    TimePoint lastMiss{};
    TimePoint nextFree{};  // no answer before this
  };

  // `forgetAfter`: the time without a miss that forgives one.
  JoinGuard(Duration base, Duration max, Duration forgetAfter);

  // When the answer to a join asked now by `connection` from `address` is due; holds both until then.
  TimePoint Schedule(Pace& connection, std::string_view address, TimePoint now);
  // The join answered at `now` found no room it could enter.
  void Missed(Pace& connection, std::string_view address, TimePoint now);
  // Drops addresses with nothing left to remember; call now and then.
  void Prune(TimePoint now);

  size_t AddressCount() const { return addresses.size(); }

  // One pace on its own, for a directory that keeps the addresses' paces elsewhere.
  void Forgive(Pace& pace, TimePoint now) const { Decay(pace, now); }
  void Miss(Pace& pace, TimePoint now) const;

 private:
  void Decay(Pace& pace, TimePoint now) const;
  Duration DelayAfter(int misses) const;

  Duration base;
  Duration max;
  Duration forgetAfter;
  std::unordered_map<std::string, Pace> addresses;
};

}  // namespace coil::server
