#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace coil::net {

// The client side's one I/O thread, shared by every room client made with it (several phones
// in one test, thousands in a load test). Also counts events queued by any of those clients, so
// a caller stepping many phones can wait for the next one without polling.
class NetRuntime {
 public:
  NetRuntime();
  ~NetRuntime();
  NetRuntime(const NetRuntime&) = delete;
  NetRuntime& operator=(const NetRuntime&) = delete;

  uint64_t EventCount() const;
  // Waits until EventCount() differs from `seen` or the deadline passes; true if it differs.
  bool WaitForEvents(uint64_t seen, std::chrono::steady_clock::time_point deadline) const;

  struct Impl;
  Impl& Internals() { return *impl; }

 private:
  std::unique_ptr<Impl> impl;
};

}  // namespace coil::net
