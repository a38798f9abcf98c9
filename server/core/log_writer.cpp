/*
 * Hands lines from callers to one background thread through a mutex-guarded queue. Write only
 * appends and signals; Run swaps the whole queue out and writes it with the lock released, so a
 * blocked output holds up no caller. The LogWriter and its thread share the State, which lives
 * until both let go.
 */
#include "core/log_writer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace coil::server {

struct LogWriter::State {
  int fd;
  size_t maxQueuedLines;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  size_t dropped = 0;
  bool stopping = false;
  bool done = false;

  void WriteAll(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      // A signal broke in before a byte was written, so the same bytes are tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a closed output: nothing more to do for this line
      // write may take only part: 3 of 10 bytes leaves 7 for the next round.
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !lines.empty(); });
      // Awake with nothing queued means stopping, so lines queued before the stop are written
      // first.
      if (lines.empty()) break;
      std::deque<std::string> batch = std::exchange(lines, {});
      const size_t lost = std::exchange(dropped, 0);
      lock.unlock();
      std::string text;
      if (lost > 0) text = std::to_string(lost) + " log lines dropped: the output was not read\n";
      for (const std::string& line : batch) text.append(line).push_back('\n');
      WriteAll(text);
      lock.lock();
    }
    done = true;
    changed.notify_all();
  }
};

LogWriter::LogWriter(int fd, size_t maxQueuedLines) : state(std::make_shared<State>()) {
  state->fd = fd;
  state->maxQueuedLines = maxQueuedLines;
  std::thread([s = state] { s->Run(); }).detach();
}

LogWriter::~LogWriter() {
  std::unique_lock lock(state->mutex);
  state->stopping = true;
  state->changed.notify_all();
  // The thread holds its own share of the state, so it may outlive us while a write is stuck.
  state->changed.wait_for(lock, std::chrono::seconds(1), [&] { return state->done; });
}

void LogWriter::Write(std::string_view line) {
  {
    std::lock_guard lock(state->mutex);
    // Drops the newest line, not a queued one.
    if (state->lines.size() >= state->maxQueuedLines) {
      ++state->dropped;
      return;
    }
    state->lines.emplace_back(line);
  }
  state->changed.notify_one();
}

}  // namespace coil::server
