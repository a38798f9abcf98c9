#pragma once

#include <string>

#include "engine/core/vec.h"

namespace coil {

class App;
class World;

// Where the match meets the economy and results screens: the one file that knows their
// headers, so the match core reads the same whichever of them are built yet.

// The results screen from the side of `currentPlayer` (UIManager.GameOver_UI).
void ShowResults(App& app, int currentPlayer, const std::string& message);
// A player's picture, name and colour for the results screen, by player index.
void SetResultsPlayer(App& app, int playerIndex, const std::string& avatar, const std::string& name, Color color);
// Offline and bot matches pay the stake when they start.
void ChargeStake(App& app, int bet);
// The menu controller's home screen after a match; false while no menu controller is found.
bool ShowHomeMenu(App& app);
// Scene content built by the frontend.
void BuildMenuFrontend(World& world);
void BuildMatchFrontend(World& world);
// The music switch of the match's settings reflects the music source.
void SyncMusicToggle(App& app, bool musicMuted);

}  // namespace coil
