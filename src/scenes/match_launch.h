#pragma once

#include <string>
#include <vector>

#include "match/data_transfer_info.h"
#include "powerups/board_mode.h"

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

// What "MainScene" takes from the launch beyond DataTransferInfo and LudoController:
// app.Shared<LaunchedMatch>(). The menu's loadout keeps the chosen power-ups in `powerups`.
struct LaunchedMatch {
  bool playerAuto = false;
  std::vector<int> powerups;
  int bet = 0;
};

// From a running "MainMenu": fills DataTransferInfo and LudoController as the menu does,
// charges the stake, and loads "MainScene" at the end of the frame.
void LaunchMatch(App& app, const MatchOptions& options);

// The last step of every match start: the record goes to the persistent GameManager and, when
// `loadHere`, "MainScene" loads at the end of the frame (an online room's master loads it
// through the room instead). LudoController has been filled by the menu or the lobby.
void HandOverMatch(App& app, DataTransferInfo record, LaunchedMatch launched, bool loadHere = true);



}  // namespace coil
