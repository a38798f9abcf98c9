// Load generator for coilrush-server: rooms of four phones on loopback against the real server
// process. Every phone sends calls to the others at a fixed rate, open loop (on schedule, whatever
// the answers), stamped with the send time; every phone records when each call reaches it.
// Phones are raw sockets spread over several threads with epoll, so the generator stays far from
// saturated (its CPU share is printed). Prints figures; asserts nothing.
//
//   coilrush-net-bench [--seconds S] [--rounds R] [--threads T] [--io-threads N,...] [--only ROOMSxRATE|idle,...]
//                      [--floor | --no-floor]
//   coilrush-net-bench --cluster [--seconds S] [--threads T] [--io-threads N]
// Every load runs against the server and then against a bare relay with as many threads as the
// server has I/O threads (epoll, one recv and one send per recipient, no protocol): the cost of
// loopback TCP itself, below which no server can go. The two rows print side by side with their
// ratios; each figure is the median of R rounds, the two taking turns. --floor runs the bare relay
// only, --no-floor the server only. With perf, each run also counts the target's epoll_ctl calls,
// system calls and context switches per delivery; a table of every row and the server's goals
// ends the run.
// --cluster compares one node alone with 1 and 3 nodes sharing a throwaway redis-server: joins
// per second and join latency through the room directory (random joins, redirects included),
// then deliveries at 1000 rooms x 4 phones x 10 calls/s, each room's joiners having come in on
// the other nodes (a room lives on one node, so its calls never cross nodes).
//   COILRUSH_SERVER_BINARY=path/to/coilrush-server coilrush-net-bench   measures another build

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <deque>

#include "protocol/codec.h"
#include "redis_process.h"
#include "server_process.h"
#include "syscall_count.h"

namespace {

using namespace coil;
using Clock = std::chrono::steady_clock;

constexpr int PLAYERS = 4;
constexpr int32_t STAMP_HI = 0x11223344;  // markers of the send time in the call template
constexpr int32_t STAMP_LO = 0x55667788;

struct ProcStats {
  double cpuSeconds = 0;
  double rssKiB = 0;
};

ProcStats Stats(const std::string& pid) {
  ProcStats s;
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string f;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stoul(f);
    if (i == 15) {
      stime = std::stoul(f);
      break;
    }
  }
  s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + pid + "/status");
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) s.rssKiB = std::stod(line.substr(6));
  }
  return s;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int Connect(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Blocks until the phone has a message of kind M.
template <class M>
M WaitFor(int fd, net::FrameReader& reader) {
  for (;;) {
    while (auto payload = reader.Next()) {
      if (auto m = net::DecodeServerMessage(*payload)) {
        if (auto* found = std::get_if<M>(&*m)) return *found;
      }
    }
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      std::fprintf(stderr, "coilrush-net-bench: the server closed a phone during set-up\n");
      std::exit(1);
    }
    reader.Feed({buffer, static_cast<size_t>(n)});
  }
}

struct Phone {
  int fd = -1;
  net::FrameReader reader{1 << 20};
  Clock::time_point nextSend;
};

const std::string& HelloFrame() {
  static const std::string hello =
      *net::EncodeFrame(net::ClientMessage{net::Hello{net::PROTOCOL_VERSION, net::testing::TEST_APP_KEY}});
  return hello;
}

uint16_t PortOf(const std::string& address) { return static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))); }

// Sends a join and waits for its end: Joined (true), or OperationFailed (false). A Redirect is
// followed as the room client does: a new connection to the room's node, Hello, ClaimSeat.
bool Join(Phone& p, const net::ClientMessage& join, bool withHello) {
  SendAll(p.fd, (withHello ? HelloFrame() : std::string()) + *net::EncodeFrame(join));
  for (;;) {
    while (auto payload = p.reader.Next()) {
      auto m = net::DecodeServerMessage(*payload);
      if (!m) continue;
      if (std::holds_alternative<net::Joined>(*m)) return true;
      if (std::holds_alternative<net::OperationFailed>(*m)) return false;
      if (auto* hop = std::get_if<net::Redirect>(&*m)) {
        close(p.fd);
        p.fd = Connect(PortOf(hop->address));
        p.reader = net::FrameReader(1 << 20);
        SendAll(p.fd, HelloFrame() + *net::EncodeFrame(net::ClientMessage{net::ClaimSeat{hop->op, hop->ticket}}));
      }
    }
    char buffer[65536];
    const ssize_t n = recv(p.fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      std::fprintf(stderr, "coilrush-net-bench: the server closed a phone during a join\n");
      std::exit(1);
    }
    p.reader.Feed({buffer, static_cast<size_t>(n)});
  }
}

// A call to the others whose two stamp arguments are patched in place before each send.
struct CallTemplate {
  std::string bytes;
  size_t hiAt = 0;
  size_t loAt = 0;

  // `asDelivered`: the bytes a recipient gets, for the bare relay that passes bytes through.
  explicit CallTemplate(bool asDelivered) {
    bytes = asDelivered ? *net::EncodeFrame(net::ServerMessage{net::Call{1, 1, "B", {STAMP_HI, STAMP_LO}}})
                        : *net::EncodeFrame(net::ClientMessage{net::CallRequest{1, "B", {STAMP_HI, STAMP_LO}, net::Recipients::Others, false}});
    hiAt = Find(STAMP_HI);
    loAt = Find(STAMP_LO);
  }
  size_t Find(int32_t marker) const {
    const char be[4] = {static_cast<char>(marker >> 24), static_cast<char>(marker >> 16), static_cast<char>(marker >> 8), static_cast<char>(marker)};
    return bytes.find(std::string_view(be, 4));
  }
  void Stamp(std::string& out, int64_t micros) const {
    out = bytes;
    // 31 bits a part: the decoder takes only non-negative 32-bit values as int32.
    for (auto [at, v] : {std::pair{hiAt, static_cast<uint32_t>(micros >> 31) & 0x7fffffffu}, std::pair{loAt, static_cast<uint32_t>(micros) & 0x7fffffffu}}) {
      for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    }
  }
};

// The send stamp of a relayed call, read straight from the msgpack bytes ([111, sender, view,
// method, [hi, lo]]): decoding every delivery in full would make the generator the bottleneck.
std::optional<int64_t> StampOf(std::string_view p) {
  size_t at = 0;
  auto byte = [&]() -> int { return at < p.size() ? static_cast<unsigned char>(p[at++]) : -1; };
  auto integer = [&]() -> std::optional<int64_t> {
    const int b = byte();
    auto be = [&](int n) -> std::optional<int64_t> {
      int64_t v = 0;
      for (int i = 0; i < n; ++i) {
        const int c = byte();
        if (c < 0) return std::nullopt;
        v = (v << 8) | c;
      }
      return v;
    };
    if (b >= 0 && b <= 0x7f) return b;
    if (b == 0xcc) return be(1);
    if (b == 0xcd) return be(2);
    if (b == 0xce) return be(4);
    return std::nullopt;  // negative values never stamp a call
  };
  if (byte() != 0x95 || integer() != 111 || !integer() || !integer()) return std::nullopt;
  const int str = byte();
  if (str < 0xa0 || str > 0xbf) return std::nullopt;
  at += static_cast<size_t>(str - 0xa0);
  if (byte() != 0x92) return std::nullopt;
  const auto hi = integer();
  const auto lo = integer();
  if (!hi || !lo) return std::nullopt;
  return (*hi << 31) | *lo;
}

int64_t Micros(Clock::time_point t) { return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(); }

struct Worker {
  std::vector<Phone> phones;
  std::vector<double> latencyUs;
  uint64_t sent = 0;
  uint64_t delivered = 0;
  double cpuSeconds = 0;
};

// Phone i of room r comes in on node r + i: with several nodes, three of every four joiners are
// sent on to the room's node.
void SetUpRooms(Worker& w, const std::vector<uint16_t>& ports, int firstRoom, int rooms, bool floor) {
  w.phones.resize(static_cast<size_t>(rooms * PLAYERS));
  if (floor) {  // the bare relay groups phones into rooms by the order it accepts them
    for (Phone& p : w.phones) p.fd = Connect(ports.front());
    return;
  }
  for (int r = 0; r < rooms; ++r) {
    const std::string name = "bench-" + std::to_string(firstRoom + r);
    for (int i = 0; i < PLAYERS; ++i) {
      Phone& p = w.phones[static_cast<size_t>(r * PLAYERS + i)];
      p.fd = Connect(ports[static_cast<size_t>(firstRoom + r + i) % ports.size()]);
      net::ClientMessage join = i == 0 ? net::ClientMessage{net::CreateRoom{name, true, true, PLAYERS, {}, {}}}
                                       : net::ClientMessage{net::JoinByName{name}};
      if (!Join(p, join, true)) {
        std::fprintf(stderr, "coilrush-net-bench: a set-up join failed\n");
        std::exit(1);
      }
    }
  }
}

void Run(Worker& w, double rate, bool floor, Clock::time_point start, Clock::time_point measureFrom, Clock::time_point end) {
  const int ep = epoll_create1(0);
  for (size_t i = 0; i < w.phones.size(); ++i) {
    Phone& p = w.phones[i];
    fcntl(p.fd, F_SETFL, fcntl(p.fd, F_GETFL) | O_NONBLOCK);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = i;
    epoll_ctl(ep, EPOLL_CTL_ADD, p.fd, &e);
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  std::mt19937_64 random(w.phones.size());
  for (Phone& p : w.phones) p.nextSend = start + Clock::duration(static_cast<int64_t>(random() % static_cast<uint64_t>(period.count())));
  // Phones by next send time, earliest last.
  std::vector<size_t> order(w.phones.size());
  const CallTemplate call(floor);
  std::string frame;
  std::vector<epoll_event> events(256);
  char buffer[65536];
  const double cpuStart = ThreadCpuSeconds();
  while (Clock::now() < end) {
    Clock::time_point next = end;
    const auto now = Clock::now();
    for (Phone& p : w.phones) {
      while (p.nextSend <= now) {
        call.Stamp(frame, Micros(Clock::now()));
        SendAll(p.fd, frame);
        if (p.nextSend >= measureFrom) ++w.sent;
        p.nextSend += period;
      }
      next = std::min(next, p.nextSend);
    }
    // Rounded up: a wait cut to zero would spin.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), static_cast<int>(std::max<int64_t>(wait, 0)));
    for (int e = 0; e < n; ++e) {
      Phone& p = w.phones[events[static_cast<size_t>(e)].data.u64];
      for (;;) {
        const ssize_t got = recv(p.fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        const auto arrived = Clock::now();
        p.reader.Consume({buffer, static_cast<size_t>(got)}, [&](std::string_view payload) {
          if (auto stamp = StampOf(payload)) {
            if (*stamp >= Micros(measureFrom)) {
              ++w.delivered;
              w.latencyUs.push_back(static_cast<double>(Micros(arrived) - *stamp));
            }
          } else if (auto m = net::DecodeServerMessage(payload)) {
            if (auto* bye = std::get_if<net::Bye>(&*m)) std::fprintf(stderr, "closed by the server: %s\n", bye->reason.c_str());
          }
          return true;
        });
        if (static_cast<size_t>(got) < sizeof buffer) break;
      }
    }
  }
  w.cpuSeconds = ThreadCpuSeconds() - cpuStart;
  close(ep);
}

struct Options {
  double seconds = 3;
  int rounds = 1;
  int threads = 0;
  std::string ioThreads;                // this run's; empty: the server's default
  std::vector<std::string> ioThreadList;  // every count to run, "" for the default
  std::vector<std::string> only;
  bool floor = false;  // this run's target is the bare relay
  bool serverRuns = true;
  bool floorRuns = true;
  bool cluster = false;
  int nodes = 0;  // 0: one node with its own directory; else nodes sharing a throwaway Redis
  // The server's I/O threads, and so the bare relay's threads.
  int RelayThreads() const {
    return ioThreads.empty() || std::stoi(ioThreads) == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))
                                                          : std::stoi(ioThreads);
  }
};

// The bare relay: phones in rooms of four by accept order; whatever one sends goes, as read, to
// the other three. Room r lives on thread r % threads, each thread with its own epoll, as the
// server's rooms live on its I/O threads. Runs in a child process so that its CPU is read from
// /proc as the server's.
[[noreturn]] void BareRelay(int listener, int threads) {
  constexpr size_t MAX_PHONES = 1 << 18;
  auto fds = std::make_unique<std::atomic<int>[]>(MAX_PHONES);
  for (size_t i = 0; i < MAX_PHONES; ++i) fds[i] = -1;
  std::vector<int> polls;
  for (int t = 0; t < threads; ++t) polls.push_back(epoll_create1(0));
  for (int t = 0; t < threads; ++t) {
    std::thread([&fds, ep = polls[static_cast<size_t>(t)]] {
      std::vector<epoll_event> events(256);
      char buffer[65536];
      for (;;) {
        const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), -1);
        for (int i = 0; i < n; ++i) {
          const uint64_t at = events[static_cast<size_t>(i)].data.u64;
          const ssize_t got = recv(fds[at], buffer, sizeof buffer, 0);
          if (got == 0) _exit(0);
          if (got < 0) continue;
          const size_t room = at / PLAYERS * PLAYERS;
          for (size_t k = room; k < room + PLAYERS; ++k) {
            const int to = fds[k];
            if (k != at && to >= 0) send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL | MSG_DONTWAIT);
          }
        }
      }
    }).detach();
  }
  for (size_t at = 0; at < MAX_PHONES; ++at) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) _exit(1);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fds[at] = fd;
    epoll_event add{};
    add.events = EPOLLIN;
    add.data.u64 = at;
    epoll_ctl(polls[at / PLAYERS % static_cast<size_t>(threads)], EPOLL_CTL_ADD, fd, &add);
  }
  _exit(1);
}

// The server under load: coilrush-server (one node, or several sharing a Redis), or the bare
// relay in a child process.
struct Target {
  std::optional<net::testing::RedisProcess> redis;
  std::deque<net::testing::ServerProcess> servers;
  pid_t child = -1;
  std::vector<uint16_t> ports;

  explicit Target(const Options& o, std::vector<std::string> serverArgs) {
    if (!o.floor) {
      if (o.nodes > 0) {
        redis.emplace();
        serverArgs.insert(serverArgs.end(), {"--directory", redis->Url()});
      }
      for (int i = 0; i < std::max(o.nodes, 1); ++i) ports.push_back(servers.emplace_back(serverArgs).port);
      return;
    }
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4096) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("bare relay");
      std::exit(1);
    }
    ports.push_back(ntohs(address.sin_port));
    child = fork();
    if (child == 0) BareRelay(listener, o.RelayThreads());
    close(listener);
  }
  ~Target() {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  std::vector<pid_t> Pids() const {
    if (servers.empty()) return {child};
    std::vector<pid_t> pids;
    for (const auto& s : servers) pids.push_back(s.Pid());
    return pids;
  }
  // The CPU and memory of every process that serves (the nodes, not Redis).
  ProcStats Stats() const {
    if (servers.empty()) return ::Stats(std::to_string(child));
    ProcStats sum;
    for (const auto& s : servers) {
      const ProcStats one = ::Stats(std::to_string(s.Pid()));
      sum.cpuSeconds += one.cpuSeconds;
      sum.rssKiB += one.rssKiB;
    }
    return sum;
  }
  ProcStats RedisStats() const { return redis ? ::Stats(std::to_string(redis->Pid())) : ProcStats{}; }
};

std::vector<std::string> ServerArgs(const Options& o) {
  std::vector<std::string> args = {"--max-calls-per-second", "1000000", "--max-connections", "100000", "--max-rooms", "100000",
                                   "--join-fail-delay-ms", "0", "--join-fail-delay-max-ms", "0"};
  if (!o.ioThreads.empty()) args.insert(args.end(), {"--io-threads", o.ioThreads});
  return args;
}

struct Figures {
  double callsPerSecond = 0;
  double deliveriesPerSecond = 0;
  double p50 = 0, p99 = 0, max = 0;  // us
  double cpuShare = 0;               // of one core
  double usPerDelivery = 0;
  double generatorShare = 0;  // the busiest generator thread
  double redisShare = -1;     // of one core; none without Redis
  // Per delivery, from the kernel's counts; -1 when not counted.
  double epollCtl = -1, syscalls = -1, switches = -1;
  double load = 0;  // the machine's load average over the last minute, at the end
  std::string uncounted;  // why the kernel's counts are missing
};

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

Figures Relay(const Options& o, int rooms, double rate) {
  const Target server(o, ServerArgs(o));
  const int threads = std::min(o.threads, rooms);
  std::vector<Worker> workers(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    const int first = rooms * t / threads;
    SetUpRooms(workers[static_cast<size_t>(t)], server.ports, first, rooms * (t + 1) / threads - first, o.floor);
  }
  const auto start = Clock::now() + std::chrono::milliseconds(100);
  const auto measureFrom = start + std::chrono::milliseconds(500);
  const auto end = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  std::vector<std::thread> running;
  for (Worker& w : workers) {
    running.emplace_back([&w, rate, floor = o.floor, start, measureFrom, end] { Run(w, rate, floor, start, measureFrom, end); });
  }
  coil::bench::SyscallCount counting(server.Pids());
  std::this_thread::sleep_until(measureFrom);  // the generator's own pacing, not a test's wait
  const ProcStats before = server.Stats();
  const ProcStats redisBefore = server.RedisStats();
  const bool counted = counting.Start();
  for (std::thread& t : running) t.join();
  const auto stopped = counted ? counting.Stop() : std::nullopt;
  const auto* counts = stopped ? &*stopped : nullptr;
  const ProcStats after = server.Stats();
  const ProcStats redisAfter = server.RedisStats();
  const double elapsed = std::chrono::duration<double>(Clock::now() - measureFrom).count();

  std::vector<double> latency;
  uint64_t sent = 0, delivered = 0;
  double generatorCpu = 0;
  for (Worker& w : workers) {
    latency.insert(latency.end(), w.latencyUs.begin(), w.latencyUs.end());
    sent += w.sent;
    delivered += w.delivered;
    generatorCpu = std::max(generatorCpu, w.cpuSeconds);
  }
  std::sort(latency.begin(), latency.end());
  auto pct = [&](double q) { return latency.empty() ? 0.0 : latency[static_cast<size_t>(q * static_cast<double>(latency.size() - 1))]; };
  const double cpu = after.cpuSeconds - before.cpuSeconds;
  for (Worker& w : workers) {
    for (Phone& p : w.phones) close(p.fd);
  }
  Figures f;
  f.callsPerSecond = static_cast<double>(sent) / elapsed;
  f.deliveriesPerSecond = static_cast<double>(delivered) / elapsed;
  f.p50 = pct(0.5);
  f.p99 = pct(0.99);
  f.max = latency.empty() ? 0.0 : latency.back();
  f.cpuShare = cpu / elapsed;
  f.usPerDelivery = delivered ? 1e6 * cpu / static_cast<double>(delivered) : 0.0;
  f.generatorShare = generatorCpu / (o.seconds + 0.5);
  if (server.redis) f.redisShare = (redisAfter.cpuSeconds - redisBefore.cpuSeconds) / elapsed;
  if (counts && f.deliveriesPerSecond > 0 && counts->seconds > 0) {
    const double deliveries = f.deliveriesPerSecond * counts->seconds;
    f.epollCtl = counts->epollCtl / deliveries;
    f.syscalls = counts->syscalls / deliveries;
    f.switches = counts->switches / deliveries;
  } else {
    f.uncounted = counting.Why();
  }
  f.load = LoadAverage();
  return f;
}

// Each figure the median of the rounds on its own.
Figures Median(const std::vector<Figures>& runs) {
  Figures m;
  auto median = [&](double Figures::*field) {
    std::vector<double> values;
    for (const Figures& f : runs) values.push_back(f.*field);
    std::sort(values.begin(), values.end());
    m.*field = values[values.size() / 2];
  };
  for (auto field : {&Figures::callsPerSecond, &Figures::deliveriesPerSecond, &Figures::p50, &Figures::p99, &Figures::max,
                     &Figures::cpuShare, &Figures::usPerDelivery, &Figures::generatorShare, &Figures::epollCtl,
                     &Figures::syscalls, &Figures::switches, &Figures::load}) {
    median(field);
  }
  for (const Figures& f : runs) {
    if (!f.uncounted.empty()) m.uncounted = f.uncounted;
  }
  return m;
}

void Print(const std::string& who, int rooms, double rate, const Figures& f) {
  std::printf("%-6s %5d x %d phones %4.0f calls/s each  calls/s %9.0f  deliveries/s %9.0f  latency p50 %7.0f us  p99 %7.0f us  "
              "max %7.0f us  cpu %6.1f%%  cpu/delivery %6.2f us  deliveries per cpu-second %9.0f  busiest generator thread %4.0f%%",
              who.c_str(), rooms, PLAYERS, rate, f.callsPerSecond, f.deliveriesPerSecond, f.p50, f.p99, f.max, 100.0 * f.cpuShare, f.usPerDelivery,
              f.cpuShare > 0 ? f.deliveriesPerSecond / f.cpuShare : 0.0, 100.0 * f.generatorShare);
  if (f.epollCtl >= 0) {
    std::printf("  per delivery: epoll_ctl %.4f  syscalls %.2f  context switches %.3f", f.epollCtl, f.syscalls, f.switches);
  }
  std::printf("  load %.1f\n", f.load);
  if (f.redisShare >= 0) std::printf("  redis cpu %5.1f%%\n", 100.0 * f.redisShare);
  if (f.generatorShare > 0.9) std::printf("  (a generator thread was saturated: the target may have had more to give; try --threads)\n");
}

// One load at one thread count, the server and the bare relay side by side.
struct Row {
  int rooms = 0;
  double rate = 0;
  std::string ioThreads;
  int relayThreads = 0;
  std::optional<Figures> server, floor;
};

// The server and the relay take turns round by round, so a shared machine's changing load falls
// on both alike.
Row Compare(Options o, int rooms, double rate) {
  std::vector<Figures> server, floor;
  for (int r = 0; r < o.rounds; ++r) {
    if (o.serverRuns) {
      o.floor = false;
      server.push_back(Relay(o, rooms, rate));
    }
    if (o.floorRuns) {
      o.floor = true;
      floor.push_back(Relay(o, rooms, rate));
    }
  }
  Row row{rooms, rate, o.ioThreads, o.RelayThreads(), {}, {}};
  if (!server.empty()) {
    row.server = Median(server);
    Print("server", rooms, rate, *row.server);
  }
  if (!floor.empty()) {
    row.floor = Median(floor);
    Print("floor", rooms, rate, *row.floor);
  }
  if (row.server && row.floor && row.floor->usPerDelivery > 0 && row.floor->deliveriesPerSecond > 0) {
    std::printf("       server / floor at %d threads: cpu/delivery %.2fx  deliveries/s %.2fx  p50 %.2fx  p99 %.2fx\n", o.RelayThreads(),
                row.server->usPerDelivery / row.floor->usPerDelivery, row.server->deliveriesPerSecond / row.floor->deliveriesPerSecond,
                row.floor->p50 > 0 ? row.server->p50 / row.floor->p50 : 0.0, row.floor->p99 > 0 ? row.server->p99 / row.floor->p99 : 0.0);
  }
  std::fflush(stdout);
  return row;
}

std::string Per(double v) {
  if (v < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// Every row of the run in one table, then the figures the server is held to.
void Table(const std::vector<Row>& rows, int rounds) {
  if (rows.empty()) return;
  std::printf("\nside by side, server | floor (the bare relay at as many threads), medians of %d round(s); "
              "per delivery: CPU, epoll_ctl calls, all system calls, the target's context switches\n", rounds);
  std::printf("%-16s %-9s %18s %6s %22s %6s %17s %19s %15s %13s %13s %5s\n", "load", "threads", "us/delivery", "ratio",
              "deliveries/s", "ratio", "p50 us", "p99 us", "epoll_ctl", "syscalls", "switches", "load");
  std::string uncounted;
  for (const Row& r : rows) {
    const Figures none;
    const Figures& s = r.server ? *r.server : none;
    const Figures& f = r.floor ? *r.floor : none;
    if (!s.uncounted.empty()) uncounted = s.uncounted;
    const std::string load = std::to_string(r.rooms) + "x4x" + std::to_string(static_cast<int>(r.rate));
    const std::string threads = (r.ioThreads.empty() ? "default " : "") + std::to_string(r.relayThreads);
    std::printf("%-16s %-9s %8.2f | %7.2f %5.2fx %10.0f | %9.0f %5.2fx %7.0f | %7.0f %8.0f | %8.0f %6s | %6s %5s | %5s %5s | %5s %5.1f\n",
                load.c_str(), threads.c_str(), s.usPerDelivery, f.usPerDelivery, f.usPerDelivery > 0 ? s.usPerDelivery / f.usPerDelivery : 0.0,
                s.deliveriesPerSecond, f.deliveriesPerSecond, f.deliveriesPerSecond > 0 ? s.deliveriesPerSecond / f.deliveriesPerSecond : 0.0,
                s.p50, f.p50, s.p99, f.p99, Per(s.epollCtl).c_str(), Per(f.epollCtl).c_str(), Per(s.syscalls).c_str(),
                Per(f.syscalls).c_str(), Per(s.switches).c_str(), Per(f.switches).c_str(), std::max(s.load, f.load));
  }
  if (!uncounted.empty()) std::printf("(no system call counts: %s)\n", uncounted.c_str());
  auto find = [&](int rooms, int rate, const std::string& threads) -> const Row* {
    for (const Row& r : rows) {
      if (r.rooms == rooms && static_cast<int>(r.rate) == rate && r.ioThreads == threads) return &r;
    }
    return nullptr;
  };
  std::printf("goals:\n");
  const Row* one = find(1000, 1, "1");
  const Row* fallback = find(1000, 1, "");
  if (one && fallback && one->server && fallback->server) {
    std::printf("  1000x4x1, default threads over one I/O thread, us/delivery: %.2f / %.2f = %.2fx (goal <= 1.0x)\n",
                fallback->server->usPerDelivery, one->server->usPerDelivery, fallback->server->usPerDelivery / one->server->usPerDelivery);
  }
  if (fallback && fallback->server && fallback->floor) {
    std::printf("  1000x4x1, default threads over the floor's default, us/delivery: %.2fx (goal <= 0.8x)\n",
                fallback->server->usPerDelivery / fallback->floor->usPerDelivery);
  }
  const Row* sat1 = find(1000, 100, "1");
  const Row* sat4 = find(1000, 100, "4");
  if (sat1 && sat4 && sat1->server && sat4->server) {
    std::printf("  1000x4x100, deliveries/s from 1 to 4 I/O threads: %.0f -> %.0f = %.2fx (goal >= 3x), p99 %.0f -> %.0f us\n",
                sat1->server->deliveriesPerSecond, sat4->server->deliveriesPerSecond,
                sat4->server->deliveriesPerSecond / sat1->server->deliveriesPerSecond, sat1->server->p99, sat4->server->p99);
  }
  double worst = 0;
  const Row* at = nullptr;
  for (const Row& r : rows) {
    if (!r.server || !r.floor || r.floor->usPerDelivery <= 0) continue;
    const double ratio = r.server->usPerDelivery / r.floor->usPerDelivery;
    if (ratio > worst) worst = ratio, at = &r;
  }
  if (at) {
    std::printf("  the server over the floor, us/delivery, at worst: %.2fx at %dx4x%d, %d threads (goal <= 1.0x everywhere)\n", worst,
                at->rooms, static_cast<int>(at->rate), at->relayThreads);
  }
  double ctl = 0;
  for (const Row& r : rows) {
    if (r.server) ctl = std::max(ctl, r.server->epollCtl);
  }
  if (ctl > 0 || uncounted.empty()) std::printf("  epoll_ctl per delivery of the server, at most: %.4f (goal: none per received call)\n", ctl);
  std::fflush(stdout);
}

// Random joins through the directory for `o.seconds`: each generator thread plays lobby after
// lobby of four phones, each phone on the next node, each asking for a random room of four and
// making one when none is found (as the game's lobby does), then all four leave. A join is timed
// from its first request to Joined, a redirect to another node included.
void Joins(const Options& o) {
  const Target server(o, ServerArgs(o));
  const int threads = o.threads;
  std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
  std::vector<uint64_t> redirected(static_cast<size_t>(threads), 0);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  const ProcStats before = server.Stats();
  const ProcStats redisBefore = server.RedisStats();
  const auto started = Clock::now();
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      const net::Properties lobby{{"map", t % 4}, {"bet", 100}};
      const net::ClientMessage random{net::JoinRandom{PLAYERS, lobby}};
      const net::ClientMessage create{net::CreateRoom{"", true, true, PLAYERS, lobby, {"map", "bet"}}};
      for (size_t round = 0; Clock::now() < end; ++round) {
        Phone phones[PLAYERS];
        for (int i = 0; i < PLAYERS; ++i) {
          Phone& p = phones[i];
          const uint16_t first = server.ports[(round + static_cast<size_t>(t + i)) % server.ports.size()];
          p.fd = Connect(first);
          const auto asked = Clock::now();
          if (!Join(p, random, true) && !Join(p, create, false)) {
            std::fprintf(stderr, "coilrush-net-bench: a lobby could be neither found nor made\n");
            std::exit(1);
          }
          latencies[static_cast<size_t>(t)].push_back(
              std::chrono::duration<double, std::micro>(Clock::now() - asked).count());
        }
        for (Phone& p : phones) close(p.fd);
      }
    });
  }
  for (std::thread& t : running) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  const ProcStats after = server.Stats();
  const ProcStats redisAfter = server.RedisStats();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto pct = [&](double q) { return all.empty() ? 0.0 : all[static_cast<size_t>(q * static_cast<double>(all.size() - 1))]; };
  std::printf("%-22s random joins: %6zu in %4.1f s  joins/s %7.0f  latency p50 %6.0f us  p99 %6.0f us  max %7.0f us  "
              "nodes' cpu %5.1f%%  redis cpu %5.1f%%\n",
              o.nodes == 0 ? "1 node, own directory" : (std::to_string(o.nodes) + " node(s) on Redis").c_str(), all.size(),
              elapsed, static_cast<double>(all.size()) / elapsed, pct(0.5), pct(0.99), all.empty() ? 0.0 : all.back(),
              100.0 * (after.cpuSeconds - before.cpuSeconds) / elapsed,
              100.0 * (redisAfter.cpuSeconds - redisBefore.cpuSeconds) / elapsed);
  std::fflush(stdout);
}

void IdleMemory(const Options& o, int connections) {
  net::testing::ServerProcess server(ServerArgs(o));
  const std::string pid = std::to_string(server.Pid());  // one node
  const std::string hello = *net::EncodeFrame(net::ClientMessage{net::Hello{net::PROTOCOL_VERSION, net::testing::TEST_APP_KEY}});
  const ProcStats before = Stats(pid);
  std::vector<int> fds;
  for (int i = 0; i < connections; ++i) {
    fds.push_back(Connect(server.port));
    SendAll(fds.back(), hello);
  }
  net::FrameReader reader(1 << 20);
  for (int fd : fds) {
    reader = net::FrameReader(1 << 20);
    WaitFor<net::Welcome>(fd, reader);
  }
  const ProcStats after = Stats(pid);
  std::printf("%6d idle connections: server memory %7.0f KiB more, %6.0f bytes per connection\n", connections, after.rssKiB - before.rssKiB,
              1024.0 * (after.rssKiB - before.rssKiB) / connections);
  std::fflush(stdout);
  for (int fd : fds) close(fd);
}

std::vector<std::string> List(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "coilrush-net-bench: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help") {
      std::puts("usage: coilrush-net-bench [--seconds S] [--rounds R] [--threads T] [--io-threads N,...] [--only ROOMSxRATE|idle,...]\n"
                "                          [--floor | --no-floor]\n"
                "       coilrush-net-bench --cluster [--seconds S] [--threads T] [--io-threads N]\n"
                "Rooms of four phones on loopback relaying calls open loop, at 1, 10, 50 and 100 calls/s per phone,\n"
                "for 1, 100 and 1000 rooms; then the server's memory per idle connection at 1k and 10k.\n"
                "Each load runs against the server and against a bare relay with as many threads as the server's\n"
                "I/O threads (epoll, recv, one send per recipient: the cost of loopback TCP itself), side by side,\n"
                "each figure the median of R rounds (default 1), the two taking turns. --floor: the bare relay only;\n"
                "--no-floor: the server only. --io-threads takes a list (1,4,default): every load runs at each count.\n"
                "--only takes a list of loads (1000x1,1000x100). With perf (linux-perf) and the right to trace, each run\n"
                "also counts the target's epoll_ctl calls, system calls and context switches per delivery. A table of\n"
                "every row and the server's goals ends the run.\n"
                "--cluster: one node with its own directory against 1 and 3 nodes sharing a throwaway redis-server:\n"
                "random joins per second and join latency through the directory, then deliveries at 1000 rooms x 4\n"
                "phones x 10 calls/s with each room's joiners coming in on the other nodes.");
      return 0;
    } else if (arg == "--seconds") {
      o.seconds = std::stod(value());
    } else if (arg == "--threads") {
      o.threads = std::max(1, std::stoi(value()));
    } else if (arg == "--io-threads") {
      o.ioThreadList = List(value());
      for (std::string& t : o.ioThreadList) {
        if (t == "default" || t == "0") t.clear();
        if (!t.empty() && (t.find_first_not_of("0123456789") != std::string::npos || t.size() > 3)) {
          std::fprintf(stderr, "coilrush-net-bench: --io-threads takes counts or 'default', as in 1,4,default (not %s)\n", t.c_str());
          return 2;
        }
      }
    } else if (arg == "--only") {
      o.only = List(value());
    } else if (arg == "--rounds") {
      o.rounds = std::max(1, std::stoi(value()));
    } else if (arg == "--floor") {
      o.serverRuns = false;
    } else if (arg == "--no-floor") {
      o.floorRuns = false;
    } else if (arg == "--cluster") {
      o.cluster = true;
    } else {
      std::fprintf(stderr, "coilrush-net-bench: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    }
  }
  // Two descriptors per phone between us and the server: 10,000 idle connections need them.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  if (o.ioThreadList.empty()) o.ioThreadList = {""};
  o.ioThreads = o.ioThreadList.front();
  std::string counts;
  for (const std::string& t : o.ioThreadList) {
    Options each = o;
    each.ioThreads = t;
    counts += (counts.empty() ? "" : ", ") + std::to_string(each.RelayThreads()) + (t.empty() ? " (the default)" : "");
  }
  std::printf("loopback, rooms of %d phones calling the others, open loop, %d generator threads, %.1f s per run, %d round(s), "
              "server I/O threads %s and as many bare relay threads, %u cores\n",
              PLAYERS, o.threads, o.seconds, o.rounds, counts.c_str(), std::thread::hardware_concurrency());
  if (o.cluster) {
    if (net::testing::RedisProcess::Binary().empty()) {
      std::fprintf(stderr, "coilrush-net-bench: --cluster needs redis-server (./build.sh installs it)\n");
      return 2;
    }
    for (int nodes : {0, 1, 3}) {
      o.nodes = nodes;
      Joins(o);
    }
    for (int nodes : {0, 1, 3}) {
      o.nodes = nodes;
      Print(nodes == 0 ? "1 node, own directory" : std::to_string(nodes) + " node(s) on Redis", 1000, 10.0, Relay(o, 1000, 10.0));
    }
    return 0;
  }
  auto chosen = [&](const std::string& load) { return o.only.empty() || std::find(o.only.begin(), o.only.end(), load) != o.only.end(); };
  std::vector<Row> rows;
  for (int rooms : {1, 100, 1000}) {
    for (double rate : {1.0, 10.0, 50.0, 100.0}) {
      if (!chosen(std::to_string(rooms) + "x" + std::to_string(static_cast<int>(rate)))) continue;
      for (const std::string& t : o.ioThreadList) {
        Options each = o;
        each.ioThreads = t;
        rows.push_back(Compare(each, rooms, rate));
      }
    }
  }
  Table(rows, o.rounds);
  if (chosen("idle") && o.serverRuns) {
    for (int connections : {1000, 10000}) IdleMemory(o, connections);
  }
  return 0;
}
