// A phone in the background: every phone shows its connecting panel, the master waits 10 seconds
// and then removes the player, and a phone that comes back too late leaves the match itself.
#include "online/network_manager.h"
#include "rules/match_recorder.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

class Background : public OnlineFixture {
 protected:
  NetworkManager& Network(std::size_t i) { return *AppOf(i).Instance<NetworkManager>(); }
  bool Connecting(std::size_t phone, int playerIndex) {
    return DiceOf(phone, playerIndex).connectingPanel->activeSelf();
  }
  void Away(std::size_t phone, double seconds) {
    phones.Background(phone);
    match->Frame();
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) match->Frame();
    phones.Foreground(phone);
    match->Frame();
  }
};

TEST_F(Background, AnAbsenceOfNineSecondsIsForgiven) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  phones.Background(2);
  match->Frame();
  match->Frame();
  EXPECT_TRUE(Connecting(0, 2));
  EXPECT_TRUE(Connecting(1, 2));
  EXPECT_EQ(Network(0).waitingForPlayersRoutines.count(3), 1u);
  for (int f = 0; f < 9 * 60 - 2; ++f) match->Frame();
  phones.Foreground(2);
  ASSERT_TRUE(Frames([&] { return !Connecting(0, 2); }, 10));
  EXPECT_TRUE(Network(0).waitingForPlayersRoutines.empty());
  for (int f = 0; f < 5 * 60; ++f) match->Frame();
  EXPECT_FALSE(DiceOf(0, 2).hasLeft);
  EXPECT_TRUE(match->phone(2).client->InRoom());
  EXPECT_FALSE(InMenu(2));
  if (match->divergence()) Describe(*match->divergence());
  EXPECT_FALSE(match->divergence());
}

// Back from the background, a phone plays the calls it missed in one go: its rules see them in
// the order they were made (the roll before the walk), whatever the dice's animation waits for.
TEST_F(Background, APhoneBackFromAPauseFeedsItsRulesTheMissedCallsInOrder) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  for (int pause = 0; pause < 4; ++pause) {
    Away(2, 3);
    for (int f = 0; f < 3 * 60; ++f) match->Frame();
  }
  const MatchRecorder& rules = AppOf(2).Shared<MatchRecorder>();
  EXPECT_EQ(rules.faults(), 0) << rules.firstFault();
  EXPECT_GT(rules.State().moves, 0);
  EXPECT_FALSE(match->divergence());
}

TEST_F(Background, AfterTenSecondsTheMasterRemovesThePlayerWhoLeavesOnComingBack) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  Away(2, 10.5);
  ASSERT_TRUE(Frames([&] { return InMenu(2); }, 10));
  EXPECT_FALSE(Game(2).lastExitMessage.empty());
  EXPECT_TRUE(DiceOf(0, 2).hasLeft);
  EXPECT_TRUE(DiceOf(1, 2).hasLeft);
  EXPECT_FALSE(Manager(0).isGameOver);
  EXPECT_EQ(Manager(0).playersKicked, std::vector<int>{});
  // The two others play on to the end.
  EXPECT_TRUE(match->RunToEnd(60 * 60 * 30));
}

TEST_F(Background, ARemovedPlayerOnTurnPassesTheTurnToTheNextPlayer) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  match->SetAutoPlay(1, false);
  ASSERT_TRUE(TurnBegins(1));
  phones.Background(1);
  ASSERT_TRUE(Frames([&] { return DiceOf(0, 1).hasLeft; }, 12 * 60));
  // From the removed player 1 to player 2, not back to the master's own next.
  ASSERT_TRUE(Frames([&] { return Turn(0) == 2 && Turn(2) == 2; }, 10));
  ASSERT_TRUE(TurnBegins(2));
  EXPECT_FALSE(match->divergence());
}

TEST_F(Background, ABackgroundedMasterHandsTheRoleOverFirst) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  phones.Background(0);
  match->Frame();
  match->Frame();
  EXPECT_EQ(match->phone(1).client->MasterClientActorNumber(), 2);
  // The new master waits for the old one; the old one never waits for itself.
  EXPECT_EQ(Network(1).waitingForPlayersRoutines.count(1), 1u);
  EXPECT_TRUE(Network(0).waitingForPlayersRoutines.empty());
  EXPECT_TRUE(Connecting(2, 0));
  phones.Foreground(0);
  ASSERT_TRUE(Frames([&] { return Network(1).waitingForPlayersRoutines.empty(); }, 10));
  EXPECT_FALSE(Connecting(2, 0));
  EXPECT_TRUE(match->RunToEnd(60 * 60 * 30));
}

}  // namespace
}  // namespace coil::test
