// Phones whose messages land whenever they land: the match still plays, and once it settles
// every phone holds the same state.
#include "app/online_agreement.h"
#include "net/server_process.h"
#include "online_fixture.h"
#include "powerups/board_mode.h"

namespace coil::test {
namespace {

TEST(RealTime, PhonesThatWaitForNoOneAgreeOnceTheMatchSettles) {
  net::testing::ServerProcess server{{"--max-calls-per-second", "1000000"}};
  OnlinePhones phones(TestServer(server), OnlinePhones::Mode::RealTime);
  phones.SetRealTimeWait(std::chrono::microseconds(300));
  OnlineMatchSetup setup;
  setup.players = 3;
  setup.seed = 21;
  OnlineMatch match(phones, setup);
  match.Start();
  auto manager = [&](std::size_t i) { return match.phone(i).app->Instance<ManagerOfGame>(); };
  ASSERT_TRUE(phones.RunUntil([&] { return manager(0)->turnsChanged >= 12 || match.Over(); }, 60 * 60 * 10));
  for (std::size_t i = 0; i < 3; ++i) match.SetAutoPlay(i, false);
  // Nobody taps now: each countdown rolls by itself; stop when all phones have applied the same
  // turn and the board is at rest.
  auto settled = [&] {
    for (std::size_t i = 0; i < 3; ++i) {
      ManagerOfGame* m = manager(i);
      if (!m || m->turnsChanged != manager(0)->turnsChanged || m->isRolling) return false;
      BoardMode* board = match.phone(i).app->Instance<BoardMode>();
      if (board && board->HazardRunning()) return false;
      for (PlayerMovement* piece : m->dicePlayers) {
        if (piece && piece->isMoveAllow) return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(phones.RunUntil([&] { return settled(); }, 60 * 60));
  const Json first = SharedMatchState(*match.phone(0).app);
  for (std::size_t i = 1; i < 3; ++i) {
    auto field = FirstDifference(SharedMatchState(*match.phone(i).app), first);
    EXPECT_FALSE(field) << "phone " << i + 1 << " differs at " << *field;
  }
}

}  // namespace
}  // namespace coil::test
