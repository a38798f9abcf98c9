#pragma once

#include "app/scenario/json_path.h"

namespace coil {

class App;

namespace probe {

// The menu as `dump` shows it under "menu": which screen and popup show, the chosen board,
// player count and bet, the start buttons, the bet presentation. Null outside "MainMenu".
Json MenuState(App& app);
// The lobby under "lobby": matchmaking, timer and players-joined texts, the room code, the
// seats, the buttons. Null outside "MainMenu".
Json LobbyState(App& app);

}  // namespace probe
}  // namespace coil
