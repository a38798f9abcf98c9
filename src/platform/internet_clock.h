#pragma once

// The date and time from an internet time service, so that daily rewards cannot be had by
// changing the phone's clock. src/backends/local implements it as an SNTP client of a
// configured server.
//
// Threading: read on the main thread (callers poll the flags once per frame). The service may
// answer on another thread; the implementation makes these reads safe at any time.
//
// The clock asks the service by itself once it exists; nothing starts it.

#include <chrono>

namespace coil::platform {

class InternetClock {
 public:
  virtual ~InternetClock() = default;

  // Latches: once the service has answered, stays true. Never true together with Error().
  virtual bool TimeLoaded() const = 0;
  // Latches: the service could not be reached or gave no usable answer. A caller waiting for
  // either flag therefore always stops waiting.
  virtual bool Error() const = 0;
  // The internet time now (UTC): the service's answer plus the time elapsed since on a steady
  // clock (not the phone's settable one), so it moves on though the service is asked once. Meaningful only when TimeLoaded().
  virtual std::chrono::system_clock::time_point Now() const = 0;
};

}  // namespace coil::platform
