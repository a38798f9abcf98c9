#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace coil::server {

struct IoThread;

// Which of a busy runner's I/O threads, by their events of the window, go to an idle runner:
// about half the work, never all or none of two or more, so the load spreads over twice the
// runners each window instead of one I/O thread at a time.
std::vector<size_t> HalfOfWork(std::span<const uint64_t> events);

// The operating-system threads that run the I/O threads' events, as many as there are I/O
// threads. Runner 0 starts with all of them: while the load is light one thread serves every
// room and sleeps once between bursts, rather than one wake-up per call on threads that each see
// a trickle. A runner busy for more than half of a short window hands an I/O thread to an idle
// runner (about half its work); runners that have little left hand theirs back. An I/O thread moves whole, between
// passes of its runner, so its rooms keep their one order. A runner that works little but is
// woken for more than two sockets per `batch` lets the calls gather for `batch` before it takes
// them: one wake-up then serves several, at the cost of at most `batch` of latency; a pass that
// found more ready than it could take goes on at once.
class IoRunners {
 public:
  IoRunners(const std::vector<std::unique_ptr<IoThread>>& threads, std::chrono::microseconds batch);
  ~IoRunners();
  IoRunners(const IoRunners&) = delete;
  IoRunners& operator=(const IoRunners&) = delete;

  void Start();
  // Every runner ends once the I/O threads it holds are done (IoThread::Stop and their
  // connections closed). Safe from any thread.
  void Stop();
  // Joins every runner but the calling thread.
  void Join();

  struct Runner;

 private:
  friend struct Runner;
  std::vector<std::unique_ptr<Runner>> runners_;
  const std::chrono::microseconds batch_;
  std::mutex mutex_;  // the runners' inboxes and counts, and stopping
  std::atomic<bool> stopping_{false};
};

}  // namespace coil::server
