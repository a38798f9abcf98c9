#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "scenes/match_launch.h"
#include "scenes/scenes.h"

namespace coil::test {

// One phone started as the game starts, with a match launched from the menu.
// A match ending to play out: the pieces' squares at the human's first turn, the faces rolled
// in turn order, and the title the results then show.
struct Ending {
  const char* name;
  int players;
  std::vector<int> squares;
  std::vector<double> faces;
  const char* header;
};

class MatchFixture : public ::testing::Test {
 protected:
  void Boot(std::uint64_t seed = 1) {
    app = std::make_unique<App>(AppOptions{seed});
    runner = std::make_unique<HeadlessRunner>(*app);
    StartApp(*app);
    runner->Step();
  }

  // Launches and steps until the match scene has run its first frame.
  void Launch(const MatchOptions& options, std::uint64_t seed = 1) {
    if (!app) Boot(seed);
    LaunchMatch(*app, options);
    runner->Step(2);
    ASSERT_NE(Manager(), nullptr);
  }

  // Launches with the board layout forced.
  void LaunchLayout(const MatchOptions& options, int layout) {
    if (!app) Boot();
    app->random().Script("layout", {static_cast<double>(layout)});
    Launch(options);
  }

  // Puts a piece on a square between moves, as if it had walked there.
  void PlaceAt(int piece, int square) {
    PlayerMovement& p = Piece(piece);
    p.currentBoardIndex = square - 1;
    p.transform().SetPosition(p.boardWayPoints[square - 1]);
    FeedMatch(*app, PlaceEvent{piece, square});
  }
  void Faces(const std::vector<double>& faceIndexes) { app->random().Script("dice", faceIndexes); }
  // A match on layout 0 from a phone with `coins`, its pieces put on `squares` at the human's
  // first turn and rolling `faces` in turn order, played to its end.
  void PlayToEnd(const MatchOptions& options, int coins, const std::vector<int>& squares,
                 const std::vector<double>& faces) {
    Boot();
    app->settings().SetInt("TotalCoins", coins);
    LaunchLayout(options, 0);
    WaitForTurn(0);
    for (std::size_t i = 0; i < squares.size(); ++i) PlaceAt(static_cast<int>(i), squares[i]);
    Faces(faces);
    ASSERT_TRUE(RunToGameOver(60 * 120));
  }
  void WaitForTurn(int player) {
    ASSERT_TRUE(Step([&] { return Turn() == player && Idle(); })) << "turn of player " << player << " never came";
  }
  // The human taps the dice and the move plays out until the turn passes on.
  void HumanRolls(int faceIndex) {
    WaitForTurn(0);
    Faces({static_cast<double>(faceIndex)});
    app->TapObject("DiceButton_0");
    ASSERT_TRUE(Step([&] { return Turn() != 0 || Manager()->isGameOver; }));
  }

  ManagerOfGame* Manager() const { return app->Instance<ManagerOfGame>(); }
  GameManager* Game() const { return app->Instance<GameManager>(); }
  LudoController& Ludo() const { return app->Shared<LudoController>(); }
  PlayerMovement& Piece(int i) const { return *Manager()->dicePlayers[i]; }
  DiceController& Dice(int seat) const { return *Manager()->DiceAtSeat(seat); }
  int Turn() const { return Ludo().whosTurn; }

  bool Step(const std::function<bool()>& until, std::int64_t maxFrames = 60 * 600) {
    return runner->RunUntil(until, maxFrames);
  }
  bool RunToGameOver(std::int64_t maxFrames = 60 * 60 * 30) {
    return Step([&] { return Manager() && Manager()->isGameOver; }, maxFrames);
  }
  // Every piece at rest, no roll under way.
  bool Idle() const {
    for (int i = 0; i < ManagerOfGame::MAX_PLAYERS; ++i) {
      if (Piece(i).isMoveAllow) return false;
    }
    return !Manager()->isRolling;
  }

  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessRunner> runner;
};

}  // namespace coil::test
