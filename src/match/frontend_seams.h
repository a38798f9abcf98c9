#pragma once

#include <string>

#include "engine/core/vec.h"

namespace coil {

class App;

// Where the match meets the results screen, the stake and the menu: the screens sit above the
// match, so it reaches them through these calls and the faces they implement.

// The results screen from the side of `currentPlayer` (UIManager.GameOver_UI).
void ShowResults(App& app, int currentPlayer, const std::string& message);
// A player's picture, name and colour for the results screen, by player index.
void SetResultsPlayer(App& app, int playerIndex, const std::string& avatar, const std::string& name, Color color);
// Offline and bot matches pay the stake when they start.
void ChargeStake(App& app, int bet);
// The menu controller's home screen after a match; false while no menu controller is found.
bool ShowHomeMenu(App& app);
// The music switch of the match's settings reflects the music source.
void SyncMusicToggle(App& app, bool musicMuted);

// What the match asks of the main menu's controller, which sits above it and implements this.
class HomeMenu {
 public:
  virtual void Home_Btn() = 0;

 protected:
  ~HomeMenu() = default;
};

}  // namespace coil
