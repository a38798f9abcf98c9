#pragma once

// Runs the built coilrush-server on a free loopback port for one test, and keeps its log lines.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace coil::net::testing {

inline constexpr const char* TEST_APP_KEY = "online-test-key";

// The server binary: the one built beside the tests, or $COILRUSH_SERVER_BINARY (to measure another build).
inline std::string ServerPath() {
  const char* chosen = std::getenv("COILRUSH_SERVER_BINARY");
  return chosen && *chosen ? chosen : COILRUSH_SERVER_PATH;
}

// Starts the server with `args` (after the path), the test app key in its environment, and
// `stream` (stdout or stderr) into a pipe whose read end is returned in `readEnd`.
inline pid_t SpawnServer(const std::vector<std::string>& args, int stream, int& readEnd) {
  std::vector<std::string> all = {ServerPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {std::string("COILRUSH_APP_KEY=") + TEST_APP_KEY};
  for (char** e = environ; *e; ++e) {
    if (std::string_view(*e).starts_with("COILRUSH_APP_KEY=")) continue;
    env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A test that crashes must not leave its server running, holding ctest's output open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(ends[1], stream);
    close(ends[0]);
    close(ends[1]);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);  // the caller reads no port line and reports it
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    throw std::runtime_error("cannot start " + all[0]);
  }
  readEnd = ends[0];
  return pid;
}

// The program's outcome when it refuses to start: its exit status and what it wrote to stderr.
struct RunResult {
  int exitStatus = -1;
  std::string errors;
};

// Runs coilrush-server with `args` to its end, for settings it must refuse (it exits at once).
inline RunResult RunServerToEnd(const std::vector<std::string>& args) {
  int err = -1;
  const pid_t pid = SpawnServer(args, STDERR_FILENO, err);
  RunResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(err, buffer, sizeof buffer)) > 0) result.errors.append(buffer, static_cast<size_t>(n));
  close(err);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class ServerProcess {
 public:
  // `readLog` false: after the "listening on" line nobody reads the server's stdout, as when it
  // logs into a pipe whose reader has stalled.
  explicit ServerProcess(std::vector<std::string> extraArgs = {}, bool readLog = true) {
    std::vector<std::string> args;
    if (std::find(extraArgs.begin(), extraArgs.end(), "--port") == extraArgs.end()) args = {"--port", "0"};
    const bool ownJoinDelay = std::find(extraArgs.begin(), extraArgs.end(), "--join-fail-delay-ms") != extraArgs.end();
    if (!ownJoinDelay) args.insert(args.end(), {"--join-fail-delay-ms", "20"});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out = -1;
    pid = SpawnServer(args, STDOUT_FILENO, out);
    // Drains stdout for the whole run, so a chatty server never blocks on a full pipe.
    logFd = out;
    reader = std::thread([this, readLog, fd = out] {
      std::string partial;
      char buffer[4096];
      ssize_t n;
      bool listening = false;
      // Byte by byte until the first line when the log then goes unread: nothing past it is taken.
      while ((readLog || !listening) && (n = read(fd, buffer, readLog ? sizeof buffer : 1)) > 0) {
        partial.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1)) {
          std::lock_guard lock(mutex);
          lines.push_back(partial.substr(0, end));
          listening = true;
          changed.notify_all();
        }
      }
      std::lock_guard lock(mutex);
      ended = true;
      changed.notify_all();
    });
    const std::string prefix = "listening on 127.0.0.1:";
    const std::string line = WaitForLine(prefix);
    if (line.empty()) {
      Terminate();  // joins the reader: a joinable thread must not outlive the throw
      throw std::runtime_error("coilrush-server did not start");
    }
    port = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
  }

  ~ServerProcess() { Terminate(); }

  // The first log line starting with `prefix`, waiting for it up to the deadline; "" if none.
  std::string WaitForLine(const std::string& prefix, std::chrono::seconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    std::string found;
    changed.wait_for(lock, timeout, [&] {
      for (const auto& l : lines) {
        if (l.starts_with(prefix)) {
          found = l;
          return true;
        }
      }
      return ended;
    });
    return found;
  }

  bool HasLineContaining(const std::string& text) {
    std::lock_guard lock(mutex);
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Sends SIGTERM and returns the exit status (-1 when it did not exit normally).
  int Terminate() {
    if (pid <= 0) return exitStatus;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    if (reader.joinable()) reader.join();
    close(logFd);
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitStatus;
  }

  // SIGKILL: the node dies with no goodbye to anyone.
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    if (reader.joinable()) reader.join();
    close(logFd);
  }

  size_t CountLinesContaining(const std::string& text) {
    std::lock_guard lock(mutex);
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }

  // Waits, up to the deadline, for a log line containing `text`.
  bool WaitForLineContaining(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] {
      return ended || std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }) && !ended;
  }

  int Pid() const { return pid; }

  uint16_t port = 0;

 private:
  pid_t pid = 0;
  int logFd = -1;
  int exitStatus = -1;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool ended = false;
};

}  // namespace coil::net::testing
