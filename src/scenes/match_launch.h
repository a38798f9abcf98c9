#pragma once

#include <string>
#include <vector>

#include "frontend/match_hand_over.h"
#include "match/data_transfer_info.h"
#include "match/boards.h"

namespace coil {

class App;

// What the menu chooses for a match. Anything the menu would leave out has the menu's default.
struct MatchOptions {
  int players = 4;
  Boards board = Boards::Classic;
  bool botMatch = false;
  int bet = 0;
  std::vector<std::string> botNames;  // player 1.. n-1; empty entries get default bot names
  bool playerAuto = false;            // the human rolls at once too (simulator, demos)
  std::vector<int> powerups;          // loadout ids; empty: the menu's loadout
};

// From a running "MainMenu": fills DataTransferInfo and LudoController as the menu does,
// charges the stake, and loads "MainScene" at the end of the frame.
void LaunchMatch(App& app, const MatchOptions& options);

}  // namespace coil
