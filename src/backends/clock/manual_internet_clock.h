#pragma once

#include <chrono>

#include "platform/internet_clock.h"

namespace coil {

// An internet clock set by hand: the headless game's and the tests' clock. Until Set or Fail it
// has not answered, like a service that is slow to.
class ManualInternetClock final : public platform::InternetClock {
 public:
  bool TimeLoaded() const override { return loaded_; }
  bool Error() const override { return failed_; }
  std::chrono::system_clock::time_point Now() const override { return now_; }

  // The service answers with `now`.
  void Set(std::chrono::system_clock::time_point now) {
    now_ = now;
    loaded_ = true;
    failed_ = false;
  }
  void Advance(std::chrono::system_clock::duration by) { now_ += by; }
  // The service cannot be reached.
  void Fail() {
    failed_ = true;
    loaded_ = false;
  }

 private:
  std::chrono::system_clock::time_point now_{};
  bool loaded_ = false;
  bool failed_ = false;
};

}  // namespace coil
