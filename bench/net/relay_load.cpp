// Load generator: rooms of four phones on loopback against a real coilrush-server process. In
// each room one phone keeps a window of calls "to all, relayed by the server" in flight; the
// other three record when each call reaches their dispatch. Prints figures; asserts nothing.
//
//   coilrush-net-bench [seconds per scenario, default 2]

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backends/net/room_client.h"
#include "platform/message_endpoint.h"
#include "server_process.h"

namespace {

using namespace coil;
using Clock = std::chrono::steady_clock;

constexpr int PLAYERS = 4;
constexpr int WINDOW = 4;  // calls in flight per room

struct ProcStats {
  double cpuSeconds = 0;
  double rssKiB = 0;
};

ProcStats Stats(int pid) {
  ProcStats s;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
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
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) s.rssKiB = std::stod(line.substr(6));
  }
  return s;
}

struct Room {
  std::vector<std::unique_ptr<net::RoomClient>> phones;
  std::vector<std::unique_ptr<platform::MessageEndpoint>> views;
  int32_t nextSeq = 0;
  int inFlight = 0;
  std::vector<Clock::time_point> sentAt;
};

struct Figures {
  std::vector<double> latencyUs;
  uint64_t deliveries = 0;
};

bool Pump(net::NetRuntime& runtime, std::vector<Room>& rooms, const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    const uint64_t seen = runtime.EventCount();
    for (Room& r : rooms) {
      for (auto& p : r.phones) p->Dispatch();
    }
    if (!done()) runtime.WaitForEvents(seen, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
  }
  return true;
}

void Scenario(int roomCount, double seconds) {
  net::testing::ServerProcess server({"--max-calls-per-second", "1000000", "--max-connections", "100000",
                                      "--max-rooms", "100000", "--max-buffered-calls", "10"});
  const int pid = server.Pid();
  const ProcStats idle = Stats(pid);
  auto runtime = std::make_shared<net::NetRuntime>();
  std::vector<Room> rooms(static_cast<size_t>(roomCount));
  Figures figures;

  net::ClientSettings settings;
  settings.port = server.port;
  settings.appKey = net::testing::TEST_APP_KEY;
  for (size_t r = 0; r < rooms.size(); ++r) {
    Room& room = rooms[r];
    room.sentAt.resize(1 << 16);
    for (int i = 0; i < PLAYERS; ++i) {
      room.phones.push_back(std::make_unique<net::RoomClient>(settings, runtime));
      room.phones.back()->ConnectUsingSettings();
      room.views.push_back(std::make_unique<platform::MessageEndpoint>(*room.phones.back(), 1));
      const bool sender = i == 0;
      room.views.back()->On("B", [&room, &figures, sender](int32_t seq) {
        if (sender) {
          --room.inFlight;
          return;
        }
        const auto us = std::chrono::duration<double, std::micro>(Clock::now() - room.sentAt[static_cast<size_t>(seq) & 0xffff]);
        figures.latencyUs.push_back(us.count());
        ++figures.deliveries;
      });
    }
  }
  auto all = [&](auto pred) {
    return [&rooms, pred] {
      for (Room& r : rooms) {
        for (auto& p : r.phones) {
          if (!pred(*p)) return false;
        }
      }
      return true;
    };
  };
  if (!Pump(*runtime, rooms, all([](net::RoomClient& p) { return p.IsConnectedAndReady(); }), std::chrono::seconds(60))) {
    std::printf("rooms=%d: phones did not connect\n", roomCount);
    return;
  }
  for (size_t r = 0; r < rooms.size(); ++r) {
    platform::RoomOptions options;
    options.maxPlayers = PLAYERS;
    rooms[r].phones[0]->CreateRoom("bench-" + std::to_string(r), options);
  }
  Pump(*runtime, rooms, [&] { return std::all_of(rooms.begin(), rooms.end(), [](Room& r) { return r.phones[0]->InRoom(); }); },
       std::chrono::seconds(60));
  for (size_t r = 0; r < rooms.size(); ++r) {
    for (int i = 1; i < PLAYERS; ++i) rooms[r].phones[static_cast<size_t>(i)]->JoinRoom("bench-" + std::to_string(r));
  }
  if (!Pump(*runtime, rooms, all([](net::RoomClient& p) { return p.InRoom(); }), std::chrono::seconds(60))) {
    std::printf("rooms=%d: phones did not join\n", roomCount);
    return;
  }
  const ProcStats ready = Stats(pid);

  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  uint64_t sent = 0;
  while (Clock::now() < end) {
    const uint64_t seen = runtime->EventCount();
    for (Room& room : rooms) {
      while (room.inFlight < WINDOW) {
        const int32_t seq = room.nextSeq++;
        room.sentAt[static_cast<size_t>(seq) & 0xffff] = Clock::now();
        room.views[0]->Rpc("B", platform::RpcTarget::AllViaServer, seq);
        ++room.inFlight;
        ++sent;
      }
      room.phones[0]->SendAllOutgoingCommands();
    }
    for (Room& r : rooms) {
      for (auto& p : r.phones) p->Dispatch();
    }
    runtime->WaitForEvents(seen, Clock::now() + std::chrono::milliseconds(5));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const ProcStats after = Stats(pid);

  auto& lat = figures.latencyUs;
  std::sort(lat.begin(), lat.end());
  auto pct = [&](double q) { return lat.empty() ? 0.0 : lat[static_cast<size_t>(q * static_cast<double>(lat.size() - 1))]; };
  const double cpu = after.cpuSeconds - ready.cpuSeconds;
  std::printf(
      "rooms=%5d  calls/s=%9.0f  deliveries/s=%9.0f  latency p50=%8.1f us  p99=%8.1f us  "
      "server cpu=%5.1f%%  cpu/call=%6.2f us  memory/room=%6.1f KiB\n",
      roomCount, static_cast<double>(sent) / elapsed, static_cast<double>(figures.deliveries) / elapsed, pct(0.5),
      pct(0.99), 100.0 * cpu / elapsed, sent ? 1e6 * cpu / static_cast<double>(sent) : 0.0,
      (ready.rssKiB - idle.rssKiB) / roomCount);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::stod(argv[1]) : 2.0;
  // Two sockets per phone in this process and the server's: 1000 rooms need about 8000 descriptors.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  std::printf("loopback, %d phones per room, %d calls in flight per room, %.1f s per run\n", PLAYERS, WINDOW, seconds);
  for (int rooms : {1, 100, 1000}) Scenario(rooms, seconds);
  return 0;
}
