#pragma once

// Runs the built coilrush-server on a free loopback port for one test, and keeps its log lines.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace coil::net::testing {

inline constexpr const char* TEST_APP_KEY = "online-test-key";

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> extraArgs = {}) {
    std::vector<std::string> args = {COILRUSH_SERVER_PATH, "--port", "0", "--join-fail-delay-ms", "20"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {std::string("COILRUSH_APP_KEY=") + TEST_APP_KEY};
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("COILRUSH_APP_KEY=")) continue;
      env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      throw std::runtime_error("cannot start coilrush-server");
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // Drains stdout for the whole run, so a chatty server never blocks on a full pipe.
    reader = std::thread([this, fd = out[0]] {
      std::string partial;
      char buffer[4096];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        partial.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1)) {
          std::lock_guard lock(mutex);
          lines.push_back(partial.substr(0, end));
          changed.notify_all();
        }
      }
      close(fd);
      std::lock_guard lock(mutex);
      ended = true;
      changed.notify_all();
    });
    const std::string prefix = "listening on 127.0.0.1:";
    const std::string line = WaitForLine(prefix);
    if (line.empty()) throw std::runtime_error("coilrush-server did not start");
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
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitStatus;
  }

  int Pid() const { return pid; }

  uint16_t port = 0;

 private:
  pid_t pid = 0;
  int exitStatus = -1;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  bool ended = false;
};

}  // namespace coil::net::testing
