#pragma once

#include <array>
#include <string>

#include "engine/world/component.h"
#include "scenes/match_launch.h"

namespace coil {

class Button;
class MenuManager;
class Text;
class World;

// The simple start screen of "MainMenu" until the real menu: the number of players, the board,
// bot match on or off, the stake, and Play. The chosen buttons are highlighted.
class StartScreen : public Component {
 public:
  static constexpr std::array<int, 5> BETS = {0, 100, 500, 1000, 1500};

  std::array<Button*, 3> playerButtons{};  // 2, 3, 4 players
  std::array<Button*, 4> boardButtons{};   // by Boards value
  Button* botMatchToggle = nullptr;
  Button* betButton = nullptr;
  Button* playButton = nullptr;
  Text* botMatchText = nullptr;
  Text* betText = nullptr;
  Text* coinsText = nullptr;

  const MatchOptions& options() const { return options_; }
  void SelectPlayers(int players);
  void SelectBoard(Boards board);
  void ToggleBotMatch();
  // The next stake of the ladder, back to a free match after the top.
  void NextBet();
  // Starts the match with the choices shown, as a guest; the stake must be affordable.
  void Play();
  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }

 private:
  MatchOptions options_;
};

// Builds the start screen ("StartScreen", with "Players2Button".."Players4Button",
// "BoardClassicButton", "BoardCobraButton", "BoardRattlesnakeButton", "BoardRainforestButton",
// "BotMatchToggle", "BetButton", "PlayButton") and the MenuManager that shows it.
MenuManager& BuildStartScreen(World& world);

}  // namespace coil
