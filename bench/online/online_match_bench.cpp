// Online matches per second in lockstep, and the server's CPU per match: seeded matches of 2,
// 3 and 4 phones on each board through the real coilrush-server binary on loopback (started
// with a flood limit above what lockstep sends), its CPU read from /proc before and after.
//   coilrush-online-bench [--matches N] [--phones N]   (default 10 per player count and board;
//                                                        --phones: only that count)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/online_match.h"
#include "app/online_phones.h"
#include "server_process.h"

namespace {

double ProcessCpuSeconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command's closing parenthesis; utime and stime are fields 14 and 15.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; rest >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) {
      stime = std::stoul(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  int matches = 10;
  int onlyPhones = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--matches") == 0 && i + 1 < argc) {
      matches = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--phones") == 0 && i + 1 < argc) {
      onlyPhones = std::atoi(argv[++i]);
      if (onlyPhones < 2 || onlyPhones > 4) {
        std::cerr << "coilrush-online-bench: --phones takes 2, 3 or 4\n";
        return 2;
      }
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::cout << "coilrush-online-bench [--matches N] [--phones N]: seeded online matches in lockstep per player\n"
                   "count (or only N phones) and board;\n"
                   "prints matches/s, frames/s, turns per match and the server's CPU milliseconds per match.\n";
      return 0;
    } else {
      std::cerr << "coilrush-online-bench: unknown argument " << argv[i] << " (see --help)\n";
      return 2;
    }
  }
  // Lockstep waits on every round trip, so letting calls gather (ioBatchUs) only adds waiting here.
  coil::net::testing::ServerProcess server({"--max-calls-per-second", "1000000", "--io-threads", "1", "--io-batch-us", "0", "--room-seed", "1"});
  coil::net::ClientSettings target;
  target.port = server.port;
  target.appKey = coil::net::testing::TEST_APP_KEY;
  std::printf("%-8s %-12s %9s %11s %12s %16s\n", "phones", "board", "matches/s", "frames/s", "turns/match",
              "server CPU ms/match");
  for (int players : {2, 3, 4}) {
    if (onlyPhones != 0 && players != onlyPhones) continue;
    for (coil::Boards board : {coil::Boards::Classic, coil::Boards::Cobra, coil::Boards::Rattlesnake,
                               coil::Boards::Rainforest}) {
      const double cpuBefore = ProcessCpuSeconds(server.Pid());
      const auto started = std::chrono::steady_clock::now();
      std::int64_t frames = 0;
      std::size_t turns = 0;
      for (int m = 0; m < matches; ++m) {
        coil::OnlinePhones phones(target);
        coil::OnlineMatchSetup setup;
        setup.players = players;
        setup.board = board;
        setup.seed = static_cast<std::uint64_t>(1 + m);
        coil::OnlineMatch match(phones, setup);
        match.Start();
        const bool ended = match.RunToEnd(coil::OnlineMatch::STUCK_FRAMES);
        if (const auto& d = match.divergence()) {
          std::cerr << players << " phones, " << coil::BoardName(board) << ", seed " << setup.seed << ": phone "
                    << d->phone + 1 << " disagrees at turn " << d->turn << " on " << d->field << "\n";
          return 1;
        }
        if (!ended) {
          std::cerr << players << " phones, " << coil::BoardName(board) << ", seed " << setup.seed
                    << ": no game over within " << coil::OnlineMatch::STUCK_FRAMES << " frames\n";
          return 1;
        }
        frames += phones.frames();
        turns += match.turnsCompared();
      }
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      const double cpu = ProcessCpuSeconds(server.Pid()) - cpuBefore;
      std::printf("%-8d %-12s %9.2f %11.0f %12.1f %16.2f\n", players, coil::BoardName(board), matches / wall,
                  static_cast<double>(frames) / wall, static_cast<double>(turns) / matches, cpu * 1000 / matches);
    }
  }
  return 0;
}
