/*
 * Runs `perf stat` as a child attached to the given pids and drives it through two fifos, one
 * carrying commands and one the replies. The constructor launches perf with its events off, Start
 * turns them on, and Stop turns them off, ends perf and parses the totals it wrote to a file. A
 * failed setup leaves perf_ at -1, which makes Start and Stop fail while why_ keeps the reason. An
 * object measures one window, as perf is gone after Stop.
 */
#include "syscall_count.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace coil::bench {

namespace {

// Stop matches these names letter for letter and expects all three, so change both places
// together.
constexpr const char* EVENTS = "syscalls:sys_enter_epoll_ctl,raw_syscalls:sys_enter,context-switches";

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

SyscallCount::SyscallCount(const std::vector<pid_t>& pids) {
  if (access("/usr/bin/perf", X_OK) != 0) {
    why_ = "no /usr/bin/perf (apt-get install linux-perf)";
    return;
  }
  char dir[] = "/tmp/coilrush-net-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    why_ = "no temporary folder for perf's fifos";
    return;
  }
  dir_ = dir;
  const std::string control = dir_ + "/control", ack = dir_ + "/ack";
  if (mkfifo(control.c_str(), 0600) != 0 || mkfifo(ack.c_str(), 0600) != 0) {
    why_ = "cannot make perf's fifos in " + dir_;
    return;
  }
  // Read and write: opening either end alone would wait for perf, which may never come.
  control_ = open(control.c_str(), O_RDWR | O_CLOEXEC);
  ack_ = open(ack.c_str(), O_RDWR | O_CLOEXEC);
  std::string list;
  for (pid_t p : pids) list += (list.empty() ? "" : ",") + std::to_string(p);
  // `-D -1` keeps the events off until "enable" arrives; `-x ,` gives the comma-separated lines
  // that Stop parses.
  std::vector<std::string> args = {"/usr/bin/perf", "stat", "-x", ",", "-o", dir_ + "/out", "-D", "-1",
                                   "--control", "fifo:" + control + "," + ack, "-e", EVENTS, "-p", list};
  perf_ = fork();
  if (perf_ == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // A failed exec shows up only later, when Command gets no reply.
    _exit(127);
  }
}

SyscallCount::~SyscallCount() {
  End();
  if (control_ >= 0) close(control_);
  if (ack_ >= 0) close(ack_);
  if (!dir_.empty()) {
    unlink((dir_ + "/control").c_str());
    unlink((dir_ + "/ack").c_str());
    unlink((dir_ + "/out").c_str());
    rmdir(dir_.c_str());
  }
}

bool SyscallCount::Command(const char* command) {
  if (perf_ <= 0 || control_ < 0 || ack_ < 0) return false;
  const std::string line = std::string(command) + "\n";
  if (write(control_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  pollfd p{ack_, POLLIN, 0};
  // perf attaches to every thread first; a perf that failed never answers.
  if (poll(&p, 1, 5000) != 1) {
    why_ = "perf stat did not answer (is tracing allowed? see /proc/sys/kernel/perf_event_paranoid)";
    End();
    return false;
  }
  // Take the reply out of the fifo, or the next command's poll would return at once on this old
  // one.
  char buffer[64];
  [[maybe_unused]] const ssize_t n = read(ack_, buffer, sizeof buffer);
  return true;
}

bool SyscallCount::Start() {
  if (!Command("enable")) return false;
  startedAt_ = Now();
  return true;
}

std::optional<SyscallCount::Counts> SyscallCount::Stop() {
  if (!Command("disable")) return std::nullopt;
  Counts c;
  // Both times are taken after perf's reply, so the window includes the round trip of "disable".
  c.seconds = Now() - startedAt_;
  // perf writes its totals on SIGINT; End also waits for its exit, so the file is complete before
  // it is read.
  End();
  std::ifstream out(dir_ + "/out");
  std::string line;
  int found = 0;
  while (std::getline(out, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t unit = line.find(',');
    const size_t event = line.find(',', unit + 1);
    if (unit == std::string::npos || event == std::string::npos) continue;
    // In "1234,,context-switches,..." unit is 4 and event is 5, so the name starts at 6 and runs
    // 22 - 5 - 1 = 16 characters.
    const std::string_view name = std::string_view(line).substr(event + 1, line.find(',', event + 1) - event - 1);
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    if (end == line.c_str()) continue;  // <not counted>, <not supported>
    if (name == "syscalls:sys_enter_epoll_ctl") c.epollCtl = value, ++found;
    if (name == "raw_syscalls:sys_enter") c.syscalls = value, ++found;
    if (name == "context-switches") c.switches = value, ++found;
  }
  if (found != 3) {
    why_ = "perf stat counted nothing (are the syscall tracepoints there? mount tracefs)";
    return std::nullopt;
  }
  return c;
}

void SyscallCount::End() {
  // Makes a second call harmless: the destructor calls this again after Stop.
  if (perf_ <= 0) return;
  kill(perf_, SIGINT);
  waitpid(perf_, nullptr, 0);
  perf_ = -1;
}

}  // namespace coil::bench
