#pragma once

// A throwaway redis-server for one test: a free loopback port, a temporary folder, no
// persistence. Stop() and Start() again keep the port, as an operator's restart would.

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace coil::net::testing {

class RedisProcess {
 public:
  // redis-server on the PATH; without it (a machine that skipped ./build.sh) the tests skip.
  static std::string Binary() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
      const size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "redis-server";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return {};
  }

  RedisProcess() {
    char pattern[] = "/tmp/coilrush-redis-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for redis-server");
    dir = pattern;
    for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
      port = FreePort();
      Start();
    }
    if (pid <= 0) throw std::runtime_error("redis-server did not start");
  }
  ~RedisProcess() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port); }

  // Starts it on its port; false when it exits first (the port was taken).
  bool Start() {
    if (pid > 0) return true;
    const std::string binary = Binary();
    const std::vector<std::string> args = {binary, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                           "--appendonly", "no", "--dir", dir, "--daemonize", "no", "--logfile", ""};
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      dup2(ends[1], STDOUT_FILENO);
      close(ends[0]);
      close(ends[1]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(ends[1]);
    // Ready once it says so; its log goes on into the pipe, drained by nobody but small.
    std::string seen;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < deadline) {
      pollfd p{ends[0], POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 1))) <= 0) continue;
      const ssize_t n = read(ends[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
      ready = seen.find("Ready to accept connections") != std::string::npos;
    }
    logFd = ends[0];
    pid = child;
    if (!ready) {
      Stop();
      return false;
    }
    return true;
  }

  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);  // also ends a frozen one  // an outage, not a goodbye: nothing is saved anyway
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    close(logFd);
    logFd = -1;
  }

  // A Redis that hangs: it takes connections (the kernel does) and answers nothing.
  void Freeze() { kill(pid, SIGSTOP); }
  void Thaw() { kill(pid, SIGCONT); }

  int Pid() const { return pid; }

  uint16_t port = 0;

 private:
  static uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
  }

  std::string dir;
  pid_t pid = 0;
  int logFd = -1;
};

}  // namespace coil::net::testing
