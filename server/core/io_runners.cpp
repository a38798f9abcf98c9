#include "core/io_runners.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "core/io_thread.h"

namespace coil::server {

using Clock = std::chrono::steady_clock;

namespace {

// How often a runner weighs its load, and the shares of a window spent working that move I/O
// threads: past SPREAD one goes to an idle runner; two runners together under GATHER become one.
constexpr Clock::duration WINDOW = std::chrono::milliseconds(50);
constexpr double SPREAD = 0.5;
constexpr double GATHER = 0.3;

}  // namespace

struct IoRunners::Runner {
  Runner(IoRunners& pool, int index) : pool(pool), index(index) {
    poll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN | EPOLLET;
    e.data.ptr = nullptr;
    if (poll < 0 || wake < 0 || epoll_ctl(poll, EPOLL_CTL_ADD, wake, &e) != 0) {
      throw std::system_error(errno, std::system_category(), "I/O runner");
    }
  }
  ~Runner() {
    if (wake >= 0) close(wake);
    if (poll >= 0) close(poll);
  }

  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wake, &one, sizeof one);
  }

  // Level-triggered: an I/O thread whose events were not all taken in one pass is ready again.
  void Hold(IoThread& t) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = &t;
    epoll_ctl(poll, EPOLL_CTL_ADD, t.loop.Fd(), &e);
    held.push_back({&t, 0});
  }

  // With the pool's lock held.
  void TakeInbox() {
    for (IoThread* t : inbox) Hold(*t);
    inbox.clear();
  }

  void Run();
  void Weigh(Clock::duration worked, Clock::duration window);
  void Give(size_t at, Runner& to);

  IoRunners& pool;
  const int index;
  int poll = -1;
  int wake = -1;
  struct Held {
    IoThread* thread;
    uint64_t events;  // in this window
  };
  std::vector<Held> held;        // this runner's own
  std::vector<IoThread*> inbox;  // handed over, with the pool's lock
  size_t count = 0;              // held and in the inbox, with the pool's lock
  std::atomic<double> busy{0};   // share of the last window spent working
  std::thread thread;
};

void IoRunners::Runner::Run() {
  std::array<epoll_event, 64> events;
  auto windowStart = Clock::now();
  Clock::duration waited{};
  for (;;) {
    for (const Held& h : held) h.thread->loop.RunPosted();
    if (pool.stopping_) {
      std::lock_guard lock(pool.mutex_);
      TakeInbox();
      bool done = true;
      for (const Held& h : held) done = done && h.thread->Done();
      if (done) return;
    }
    std::optional<Clock::time_point> due;
    for (const Held& h : held) {
      const auto d = h.thread->Due();
      if (d && (!due || *d < *due)) due = d;
    }
    int timeout = -1;
    const auto before = Clock::now();
    if (due) {
      // Rounded up: a wait cut to zero before the deadline would spin.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - before).count();
      timeout = static_cast<int>(std::clamp<int64_t>(left, 0, 24 * 3600 * 1000));
    }
    const int n = epoll_wait(poll, events.data(), static_cast<int>(events.size()), timeout);
    const auto after = Clock::now();
    waited += after - before;
    for (int i = 0; i < n; ++i) {
      void* ptr = events[static_cast<size_t>(i)].data.ptr;
      if (!ptr) {
        uint64_t got = 0;
        [[maybe_unused]] const ssize_t r = read(wake, &got, sizeof got);
        std::lock_guard lock(pool.mutex_);
        TakeInbox();
        continue;
      }
      for (Held& h : held) {
        if (h.thread == ptr) h.events += static_cast<uint64_t>(h.thread->loop.RunReady());
      }
    }
    for (const Held& h : held) h.thread->FireTimers();
    if (after - windowStart >= WINDOW) {
      Weigh(after - windowStart - waited, after - windowStart);
      windowStart = after;
      waited = {};
    }
  }
}

void IoRunners::Runner::Weigh(Clock::duration worked, Clock::duration window) {
  const double share = std::chrono::duration<double>(worked) / std::chrono::duration<double>(window);
  busy = share;
  std::lock_guard lock(pool.mutex_);
  if (pool.stopping_) return;
  if (share > SPREAD && held.size() > 1) {
    for (auto& other : pool.runners_) {
      if (other.get() == this || other->count > 0) continue;
      // The I/O thread nearest half the work of the window, so both runners get a share.
      uint64_t total = 0;
      for (const Held& h : held) total += h.events;
      size_t best = 0;
      for (size_t i = 1; i < held.size(); ++i) {
        const auto off = [&](size_t k) { return std::llabs(static_cast<long long>(2 * held[k].events) - static_cast<long long>(total)); };
        if (off(i) < off(best)) best = i;
      }
      Give(best, *other);
      break;
    }
  } else if (share < GATHER / 2 && !held.empty()) {
    // Into the lowest runner that works: the load gathers on few threads from the bottom up.
    for (auto& other : pool.runners_) {
      if (other.get() == this) break;
      if (other->count == 0 || share + other->busy >= GATHER) continue;
      while (!held.empty()) Give(held.size() - 1, *other);
      break;
    }
  }
  for (Held& h : held) h.events = 0;
}

// With the pool's lock held. The receiver adds it to its set when it wakes.
void IoRunners::Runner::Give(size_t at, Runner& to) {
  IoThread& t = *held[at].thread;
  epoll_event e{};
  epoll_ctl(poll, EPOLL_CTL_DEL, t.loop.Fd(), &e);
  held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
  --count;
  to.inbox.push_back(&t);
  ++to.count;
  to.Wake();
}

IoRunners::IoRunners(const std::vector<std::unique_ptr<IoThread>>& threads) {
  for (size_t i = 0; i < threads.size(); ++i) runners_.push_back(std::make_unique<Runner>(*this, static_cast<int>(i)));
  for (const auto& t : threads) runners_.front()->Hold(*t);
  runners_.front()->count = threads.size();
}

IoRunners::~IoRunners() {
  Stop();
  Join();
}

void IoRunners::Start() {
  for (auto& r : runners_) r->thread = std::thread([r = r.get()] { r->Run(); });
}

void IoRunners::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (auto& r : runners_) r->Wake();
}

void IoRunners::Join() {
  for (auto& r : runners_) {
    if (r->thread.joinable() && r->thread.get_id() != std::this_thread::get_id()) r->thread.join();
  }
}

}  // namespace coil::server
