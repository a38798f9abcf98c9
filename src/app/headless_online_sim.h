#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/online_match.h"
#include "powerups/board_mode.h"

namespace coil {

struct OnlineSimOptions {
  int phones = 2;
  Boards board = Boards::Classic;
  int bet = 0;
  std::vector<int> powerups = {1, 2, 3};
  std::uint64_t seed = 1;
  int matches = 1;
  std::string server;  // HOST:PORT; empty: a server core in this process on a free loopback port
  // HOST:PORT of the nodes of one cluster: the phones of each match are dealt over them in turn,
  // match m starting at node m.
  std::vector<std::string> servers;
  std::int64_t maxFrames = OnlineMatch::STUCK_FRAMES;  // a match past this is stuck
  double dropRate = 0;  // chance per frame and phone that its network fails for a while (see OnlineMatchSetup)
  std::string drawLog;  // where the first phone's draw log of every match goes (JSON lines); empty: nowhere
  bool perMatchLines = true;
  bool progress = true;
  // When set, every phone's log of match i is written there as match-SEED-phone-K.jsonl; logs of
  // one match that differ are an error line.
  std::string recordDir;
};

// Plays `matches` seeded online matches of `phones` phones in lockstep through a server (match
// i with seed + i) and compares every phone's shared state after every turn. One JSON line per
// match; a divergence (the first differing field, frame and phone) or a match that does not end
// is an error line; a summary line last. Returns 0 when every match ended in agreement, 1 not.
int RunOnlineSim(const OnlineSimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace coil
