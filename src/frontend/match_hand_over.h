#pragma once

#include <vector>

#include "match/data_transfer_info.h"

namespace coil {

class App;

// What "MainScene" takes from the launch beyond DataTransferInfo and LudoController:
// app.Shared<LaunchedMatch>(). The menu's loadout keeps the chosen power-ups in `powerups`.
struct LaunchedMatch {
  bool playerAuto = false;
  std::vector<int> powerups;
  int bet = 0;
};

// The last step of every match start: the record goes to the persistent GameManager and, when
// `loadHere`, "MainScene" loads at the end of the frame (an online room's master loads it
// through the room instead). LudoController has been filled by the menu or the lobby.
void HandOverMatch(App& app, DataTransferInfo record, LaunchedMatch launched, bool loadHere = true);

}  // namespace coil
