#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace coil::server {

struct IoThread;

// The operating-system threads that run the I/O threads' events, as many as there are I/O
// threads. Runner 0 starts with all of them: while the load is light one thread serves every
// room and sleeps once between bursts, rather than one wake-up per call on threads that each see
// a trickle. A runner busy for more than half of a short window hands an I/O thread to an idle
// runner; runners that have little left hand theirs back. An I/O thread moves whole, between
// passes of its runner, so its rooms keep their one order.
class IoRunners {
 public:
  explicit IoRunners(const std::vector<std::unique_ptr<IoThread>>& threads);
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
  // Hands `thread` to an idle runner or the one to gather into; false when none fits.
  std::vector<std::unique_ptr<Runner>> runners_;
  std::mutex mutex_;  // the runners' inboxes and counts, and stopping
  std::atomic<bool> stopping_{false};
};

}  // namespace coil::server
