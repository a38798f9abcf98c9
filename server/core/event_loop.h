#pragma once

#include <sys/epoll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace coil::server {

// The events of one I/O thread. Phones' sockets sit in an epoll set of its own, edge-triggered
// and registered once for reading and writing, so a received call costs no epoll_ctl (asio's
// reactor re-arms a descriptor for every wait). asio's io_context stays, but only as the queue of
// posted handlers: no asio socket or timer lives on it, so running it costs no system call. The
// set is itself watched by the runner thread that serves this I/O thread (see IoRunners).
class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // What a watched descriptor reports to.
  class Watcher {
   public:
    virtual void OnReady(uint32_t events) = 0;

   protected:
    ~Watcher() = default;
  };

  // Throws std::system_error when the kernel gives no epoll set or eventfd.
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Handlers posted on the loop's own thread go here (asio::post); they run before it sleeps.
  asio::io_context& Queue() { return io_; }
  // Posts from any other thread, waking the loop.
  void Post(std::function<void()> handler);

  // Watches `fd` until Unwatch or its close; false when epoll refuses it.
  bool Watch(int fd, Watcher& watcher);
  void Unwatch(int fd);

  // Readable whenever a watched descriptor or a post is ready.
  int Fd() const { return poll_; }
  // Runs what was posted, also what those handlers post.
  void RunPosted() { io_.poll(); }
  // Hands ready descriptors to their watchers without waiting, at most MAX_READY; returns how
  // many there were (MAX_READY: more may be waiting). Watchers are destroyed only by posted
  // handlers, never between a wait and its events.
  int RunReady();
  static constexpr int MAX_READY = 256;

 private:
  asio::io_context io_{1};
  asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
  int poll_ = -1;
  int wake_ = -1;  // eventfd written by Post
};

}  // namespace coil::server
