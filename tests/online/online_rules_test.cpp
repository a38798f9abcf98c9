// Online rules that must come out as the offline ones, and power-ups that stay their player's.
#include "app/headless_match.h"
#include "online_fixture.h"
#include "powerups/board_mode.h"
#include "match/re_roll_controller.h"

namespace coil::test {
namespace {

class OnlineRules : public OnlineFixture {
 protected:
  // Player p rolls on its own phone and its move plays out until the turn moves on.
  void Roll(int p) {
    ASSERT_TRUE(TurnBegins(p));
    const int turns = Manager(0).turnsChanged;
    TapOn(static_cast<std::size_t>(p), "DiceButton_0");
    ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged > turns; }));
  }
};

// The values the server drew for `method`, in the room's order, as phone 0 saw them.
std::vector<std::vector<int32_t>> DrawnFor(OnlinePhone& phone, const std::string& method) {
  std::vector<std::vector<int32_t>> values;
  for (const platform::DrawRecord& draw : phone.client->Draws().draws) {
    if (draw.method == method) values.push_back(draw.values);
  }
  return values;
}

// The re-roll window counts the face's pips, as the dice result does offline: the online roll
// takes the layout and the face the server drew, the offline one is scripted to them.
TEST_F(OnlineRules, ARollEndsOnTheSquareAnOfflineRollOfTheSameFaceEndsOn) {
  ByHand(OnlineMatchSetup{});
  Roll(0);
  const auto layouts = DrawnFor(match->phone(0), "InitBoard");
  const auto rolls = DrawnFor(match->phone(0), "Roll");
  ASSERT_EQ(layouts.size(), 1u);
  ASSERT_EQ(rolls.size(), 1u);

  HeadlessMatch offline(1);
  offline.app().random().Script("layout", {static_cast<double>(layouts[0][0])});
  MatchOptions options;
  options.players = 2;
  offline.Launch(options);
  offline.app().random().Script("dice", {static_cast<double>(rolls[0][0])});
  auto offlineTurn = [&] { return offline.app().Shared<LudoController>().whosTurn; };
  offline.app().TapObject("DiceButton_0");
  ASSERT_TRUE(offline.runner().RunUntil([&] { return offlineTurn() != 0; }, 60 * 20));
  const int expected = offline.app().Instance<ManagerOfGame>()->dicePlayers[0]->Square();
  EXPECT_EQ(Piece(0, 0).Square(), expected);
  EXPECT_EQ(Piece(1, 0).Square(), expected);
}

TEST_F(OnlineRules, OnlyThePhoneWhosePlayerSwapsSpendsAndReportsTheSwap) {
  OnlineMatchSetup setup;
  setup.powerups = {4};
  ByHand(setup);
  Roll(0);
  Roll(1);
  ASSERT_TRUE(TurnBegins(0));
  const int mine = Piece(0, 0).Square(), theirs = Piece(0, 1).Square();
  TapOn(0, "PowerSwap");
  TapOn(0, "Avatar_1");
  // Until the swap is in force on both phones (the squares may be the same).
  ASSERT_TRUE(Frames([&] { return Manager(0).isSwapActive && Manager(1).isSwapActive; }, 10));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Piece(i, 0).Square(), theirs);
    EXPECT_EQ(Piece(i, 1).Square(), mine);
  }
  EXPECT_EQ(Events(0, "design:powerup_used:swap"), 1);
  EXPECT_EQ(Events(1, "design:powerup_used:swap"), 0);
  EXPECT_EQ(Manager(0).swapCount, 0);
  EXPECT_EQ(Manager(1).swapCount, 1);
}

// Player 0 pulls player 2; player 1's own selection on its phone drops targets not yet in force
// there, and must leave player 2's magnet alone.
TEST_F(OnlineRules, AMagnetTargetStaysInForceWhenAnotherPlayerSelectsAPowerup) {
  OnlineMatchSetup setup;
  setup.players = 3;
  setup.powerups = {2, 1};
  ByHand(setup);
  ASSERT_TRUE(TurnBegins(0));
  TapOn(0, "PowerMagnet");
  TapOn(0, "Avatar_2");  // on phone 0 the seats are the player indexes
  ASSERT_TRUE(Frames([&] { return Piece(1, 2).isMagnetPower; }, 10));
  Roll(0);
  ASSERT_TRUE(TurnBegins(1));
  match->Frame();
  TapOn(1, "PowerShield");
  ASSERT_EQ(Manager(1).selectedPower, "Sheild");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Piece(i, 2).isMagnetPower) << "phone " << i + 1;
    EXPECT_TRUE(DiceOf(i, 2).isMagneticActivate) << "phone " << i + 1;
  }
  Roll(1);
  match->SetAutoPlay(1, true);
  ASSERT_TRUE(Frames([&] { return Turn(0) == 0; }));  // player 2 has moved
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Piece(i, 2).isMagnetPower) << "phone " << i + 1;
  EXPECT_FALSE(match->divergence());
}

TEST_F(OnlineRules, ARollThatOpensNoRerollWindowMovesAtOnceOnEveryPhone) {
  OnlineMatchSetup setup;
  ByHand(setup);
  ASSERT_TRUE(TurnBegins(0));
  Manager(0).DiceAtSeat(0)->rollController->canStart = false;
  Roll(0);
  EXPECT_GT(Piece(0, 0).Square(), 1);
  EXPECT_EQ(Piece(1, 0).Square(), Piece(0, 0).Square());
  EXPECT_FALSE(match->divergence());
}

// From the first rattlesnake sweep on, the next one comes ten ends of moves later, as offline.
TEST_F(OnlineRules, AttacksComeEveryTenEndsOfMoves) {
  OnlineMatchSetup setup;
  setup.board = Boards::Rattlesnake;
  setup.usePowerups = false;
  setup.seed = 5;
  Begin(setup);
  std::vector<int> attackTurns;
  bool sweeping = false;
  for (std::int64_t f = 0; f < 60 * 60 * 60 && !match->Over(); ++f) {
    match->Frame();
    BoardMode* board = AppOf(0).Instance<BoardMode>();
    if (!board) break;
    if (board->startRattle && !sweeping) attackTurns.push_back(Manager(0).turnsChanged);
    sweeping = board->startRattle;
  }
  ASSERT_GE(attackTurns.size(), 2u);
  for (std::size_t k = 1; k < attackTurns.size(); ++k) EXPECT_EQ(attackTurns[k] - attackTurns[k - 1], 10);
  EXPECT_FALSE(match->divergence());
}

}  // namespace
}  // namespace coil::test
