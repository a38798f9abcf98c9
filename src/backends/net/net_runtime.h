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
  // Caller: no thread of its own; the I/O runs on the thread that waits (WaitForEvents) or
  // polls (Poll), and only then. For tools that step phones and wait for the network in turn: a
  // round trip then wakes no client thread, only the server's. Every client of such a runtime
  // must be used from that one thread.
  enum class Driver { OwnThread, Caller };

  explicit NetRuntime(Driver driver = Driver::OwnThread);
  ~NetRuntime();
  NetRuntime(const NetRuntime&) = delete;
  NetRuntime& operator=(const NetRuntime&) = delete;

  uint64_t EventCount() const;
  // Waits until EventCount() differs from `seen` or the deadline passes; true if it differs.
  // Driver::Caller: does the I/O meanwhile.
  bool WaitForEvents(uint64_t seen, std::chrono::steady_clock::time_point deadline) const;
  // Driver::Caller: sends what is queued and reads what has arrived, without waiting.
  void Poll() const;

  struct Impl;
  Impl& Internals() { return *impl; }

 private:
  std::unique_ptr<Impl> impl;
};

}  // namespace coil::net
