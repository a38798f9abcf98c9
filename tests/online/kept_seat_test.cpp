// A phone whose network fails, rather than one that leaves: the server keeps its seat, the
// others show the pause, and the phone comes back as the same player with every call it missed.
#include "online/network_manager.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

class KeptSeat : public OnlineFixture {};

TEST_F(KeptSeat, APhoneBackWithinTheWindowPlaysOnInItsSeat) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  for (int f = 0; f < 200; ++f) match->Frame();
  const int actor = match->phone(2).client->LocalPlayer().actorNumber;
  match->DropNetwork(2, 180);
  ASSERT_TRUE(Frames([&] { return DiceOf(0, 2).connectingPanel->activeSelf(); }, 5));
  EXPECT_TRUE(match->phone(2).client->InRoom());
  ASSERT_TRUE(Frames([&] { return !match->phone(2).client->Resuming(); }, 240));
  EXPECT_EQ(match->phone(2).client->LocalPlayer().actorNumber, actor);
  ASSERT_TRUE(Frames([&] { return !DiceOf(0, 2).connectingPanel->activeSelf(); }, 5));
  EXPECT_TRUE(match->RunToEnd(OnlineMatch::STUCK_FRAMES));
  if (match->divergence()) Describe(*match->divergence());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Manager(i).playerRanking, Manager(0).playerRanking) << "phone " << i + 1;
}

}  // namespace
}  // namespace coil::test
