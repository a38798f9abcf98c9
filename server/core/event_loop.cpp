/*
 * Joins an edge-triggered epoll set to asio's handler queue through an eventfd. Post queues a
 * handler and writes the eventfd, which makes Fd() readable for whoever waits on it; RunReady then
 * empties that counter and calls the watchers of ready descriptors, while RunPosted runs the
 * queued handlers.
 */
#include "core/event_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include <asio/post.hpp>

namespace coil::server {

namespace {

[[noreturn]] void Throw(const char* what) { throw std::system_error(errno, std::system_category(), what); }

}  // namespace

EventLoop::EventLoop() {
  poll_ = epoll_create1(EPOLL_CLOEXEC);
  if (poll_ < 0) Throw("epoll_create1");
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) {
    close(poll_);
    Throw("eventfd");
  }
  epoll_event e{};
  e.events = EPOLLIN | EPOLLET;
  e.data.ptr = nullptr;  // the wake-up
  if (epoll_ctl(poll_, EPOLL_CTL_ADD, wake_, &e) != 0) {
    close(wake_);
    close(poll_);
    Throw("epoll_ctl");
  }
}

EventLoop::~EventLoop() {
  close(wake_);
  close(poll_);
}

void EventLoop::Post(std::function<void()> handler) {
  // Queue first, wake second: the other way round, the loop could take the wake-up, find nothing
  // queued and sleep with the handler left behind.
  asio::post(io_, std::move(handler));
  const uint64_t one = 1;
  // Only EAGAIN can fail here (the counter full), and then a wake-up is pending anyway.
  [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
}

bool EventLoop::Watch(int fd, Watcher& watcher) {
  epoll_event e{};
  e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
  e.data.ptr = &watcher;
  return epoll_ctl(poll_, EPOLL_CTL_ADD, fd, &e) == 0;
}

void EventLoop::Unwatch(int fd) {
  epoll_event e{};
  epoll_ctl(poll_, EPOLL_CTL_DEL, fd, &e);
}

int EventLoop::RunReady() {
  std::array<epoll_event, MAX_READY> events;
  const int n = epoll_wait(poll_, events.data(), MAX_READY, 0);
  for (int i = 0; i < n; ++i) {
    const epoll_event& e = events[static_cast<size_t>(i)];
    if (e.data.ptr) {
      static_cast<Watcher*>(e.data.ptr)->OnReady(e.events);
    } else {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(wake_, &count, sizeof count);
    }
  }
  // A failed wait returns -1, which skips the loop above and counts as nothing ready.
  return std::max(n, 0);
}

}  // namespace coil::server
