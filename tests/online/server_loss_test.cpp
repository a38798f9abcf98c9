// The server goes away mid-match: every phone goes home with a message, nothing is paid twice.
#include <signal.h>

#include "engine/ui/text.h"
#include "match/currency.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

// Plays a three-player online match for a few turns, ends the server process with the signal of
// the case, then follows the phones to the menu and checks their message, coins and toast. The
// case's name only labels the test.
struct Death {
  const char* name;
  int signal;
};

class ServerLoss : public OnlineFixture, public ::testing::WithParamInterface<Death> {};

TEST_P(ServerLoss, EveryPhoneGoesHomeWithAMessageAndKeepsItsCoins) {
  OnlineMatchSetup setup;
  setup.players = 3;
  setup.bet = 100;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 3; }));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Currency(AppOf(i)).TotalCoins(), 0);  // the stake, paid once
  // SIGTERM can be caught, so the server may still run code of its own; SIGKILL ends it with no
  // chance to tell the phones. Both must look the same to a player.
  kill(server.Pid(), GetParam().signal);
  bool home = phones.SettleUntil([&] { return InMenu(0) && InMenu(1) && InMenu(2); });
  ASSERT_TRUE(home) << "a phone stayed in the match without its server";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Game(i).lastExitMessage, "The connection to the game server was lost, so the match ended.");
    // Still 0: the stake is not refunded and no prize is paid on the way home.
    EXPECT_EQ(Currency(AppOf(i)).TotalCoins(), 0) << "phone " << i + 1;
  }
  phones.Frame();
  for (std::size_t i = 0; i < 3; ++i) {
    const GameObject* toast = AppOf(i).world().FindObject("ToastText");
    ASSERT_TRUE(toast) << "phone " << i + 1 << " says nothing on the home screen";
    EXPECT_EQ(toast->GetComponent<Text>()->text, "The connection to the game server was lost, so the match ended.");
  }
  for (int f = 0; f < 60; ++f) phones.Frame();  // the menu runs on
}

INSTANTIATE_TEST_SUITE_P(Deaths, ServerLoss, ::testing::Values(Death{"Stopped", SIGTERM}, Death{"Killed", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace coil::test
