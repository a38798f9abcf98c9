#include "core/io_runners.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
// threads: past SPREAD half the work goes to an idle runner; two runners together under GATHER
// become one. Work is the runner's CPU time: on a shared machine a preempted runner spends wall
// time outside its waits without working, and would spread a light load for nothing. A runner
// that hardly waits at all (past BEHIND of the window) spreads whatever CPU it got: it cannot
// keep up, and the machine may give more to more threads.
constexpr Clock::duration WINDOW = std::chrono::milliseconds(50);
constexpr double SPREAD = 0.5;
constexpr double GATHER = 0.3;
constexpr double BEHIND = 0.9;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

std::vector<size_t> HalfOfWork(std::span<const uint64_t> events) {
  if (events.size() < 2) return {};
  std::vector<size_t> order(events.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable: equal loads are given from the front, the same way every time.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return events[a] > events[b]; });
  uint64_t total = 0;
  for (uint64_t e : events) total += e;
  if (total == 0) return {order.begin(), order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2)};
  // Largest first, each taken when it brings the share nearer half.
  std::vector<size_t> given;
  uint64_t taken = 0;
  const auto off = [&](uint64_t t) { return t * 2 > total ? t * 2 - total : total - t * 2; };
  for (size_t i : order) {
    if (given.size() + 1 == events.size()) break;
    if (given.empty() || off(taken + events[i]) < off(taken)) {
      given.push_back(i);
      taken += events[i];
    }
  }
  std::sort(given.begin(), given.end());
  return given;
}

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
  // `share`: CPU time over the window; `outside`: wall time outside waits and batching sleeps.
  void Weigh(double share, double outside);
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
  std::atomic<double> busy{0};   // share of the last window spent working (CPU time)
  bool batching = false;         // calls gather for the pool's batch before they are taken
  std::thread thread;
};

void IoRunners::Runner::Run() {
  std::array<epoll_event, 64> events;
  bool tookEvents = false;
  bool full = false;  // the last pass left events it had no room for
  auto windowStart = Clock::now();
  double windowCpu = ThreadCpuSeconds();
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
    if (batching && tookEvents && !full && !pool.stopping_) {
      // What comes meanwhile waits in the sockets; a look that finds nothing sleeps as usual.
      std::this_thread::sleep_for(pool.batch_);
      timeout = 0;
    }
    const int n = epoll_wait(poll, events.data(), static_cast<int>(events.size()), timeout);
    const auto after = Clock::now();
    waited += after - before;
    tookEvents = false;
    full = n == static_cast<int>(events.size());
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
        if (h.thread != ptr) continue;
        const int ready = h.thread->loop.RunReady();
        h.events += static_cast<uint64_t>(ready);
        tookEvents = tookEvents || ready > 0;
        full = full || ready == EventLoop::MAX_READY;
      }
    }
    for (const Held& h : held) h.thread->FireTimers();
    if (after - windowStart >= WINDOW) {
      const double wall = std::chrono::duration<double>(after - windowStart).count();
      const double cpu = ThreadCpuSeconds();
      Weigh((cpu - windowCpu) / wall, 1 - std::chrono::duration<double>(waited).count() / wall);
      windowStart = after;
      windowCpu = cpu;
      waited = {};
    }
  }
}

void IoRunners::Runner::Weigh(double share, double outside) {
  busy = share;
  uint64_t ready = 0;
  for (const Held& h : held) ready += h.events;
  // By ready sockets, not wake-ups, which batching itself makes fewer; by CPU time, since a
  // runner preempted under a light load still gains from gathering; never for one that hardly
  // waits, which takes calls as they come.
  batching = pool.batch_.count() > 0 && share < SPREAD && outside < BEHIND &&
             static_cast<double>(ready) * std::chrono::duration<double>(pool.batch_).count() >
                 2 * std::chrono::duration<double>(WINDOW).count();
  std::lock_guard lock(pool.mutex_);
  if (pool.stopping_) return;
  if ((share > SPREAD || outside > BEHIND) && held.size() > 1) {
    for (auto& other : pool.runners_) {
      if (other.get() == this || other->count > 0) continue;
      std::vector<uint64_t> events;
      for (const Held& h : held) events.push_back(h.events);
      const std::vector<size_t> given = HalfOfWork(events);
      // From the back, so the indices left to give stay valid.
      for (auto at = given.rbegin(); at != given.rend(); ++at) Give(*at, *other);
      break;
    }
  } else if (share < GATHER / 2 && outside < SPREAD && !held.empty()) {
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

IoRunners::IoRunners(const std::vector<std::unique_ptr<IoThread>>& threads, std::chrono::microseconds batch) : batch_(batch) {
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
