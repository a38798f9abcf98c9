#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace coil::server {

// Writes log lines to a file descriptor from a thread of its own, so that a stalled reader of
// stdout never stalls the I/O thread: lines wait in a bounded queue, and beyond it they are
// counted and dropped (the count is logged once the output moves again).
class LogWriter {
 public:
  explicit LogWriter(int fd, size_t maxQueuedLines = 10000);
  // Writes what is queued if the output takes it within a second, then leaves a stalled writer behind.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Never blocks on the output. Safe from any thread.
  void Write(std::string_view line);

 private:
  struct State;
  std::shared_ptr<State> state;
};

}  // namespace coil::server
