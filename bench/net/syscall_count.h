#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace coil::bench {

// Counts what running processes ask of the kernel between Start and Stop, from its tracepoints
// through `perf stat` (Debian's linux-perf): cheap enough to leave on while the CPU is measured,
// unlike strace, which stops the process at every call. Without perf, or without the right to
// trace, nothing is counted and Why() says so.
class SyscallCount {
 public:
  struct Counts {
    double epollCtl = 0;
    double syscalls = 0;
    double switches = 0;  // context switches: each sleep of a thread
    double seconds = 0;   // the window counted
  };

  // Attaches to `pids` (with their threads) with counting off.
  explicit SyscallCount(const std::vector<pid_t>& pids);
  ~SyscallCount();
  SyscallCount(const SyscallCount&) = delete;
  SyscallCount& operator=(const SyscallCount&) = delete;

  bool Start();
  std::optional<Counts> Stop();
  const std::string& Why() const { return why_; }

 private:
  bool Command(const char* command);
  void End();

  std::string dir_;
  pid_t perf_ = -1;
  int control_ = -1;
  int ack_ = -1;
  double startedAt_ = 0;
  std::string why_;
};

}  // namespace coil::bench
