// A phone whose network fails, rather than one that leaves: the server keeps its seat, the
// others show the pause, and the phone comes back as the same player with every call it missed.
#include "engine/ui/button.h"
#include "online/network_manager.h"
#include "online_fixture.h"
#include "powerups/board_mode.h"
#include "match/re_roll_controller.h"

namespace coil::test {
namespace {

class KeptSeat : public OnlineFixture {};

TEST_F(KeptSeat, APhoneBackWithinTheWindowPlaysOnInItsSeat) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  for (int f = 0; f < 200; ++f) match->Frame();
  // Read before the drop: getting the same number back afterwards shows that the phone resumed its
  // old seat and did not join as a new player.
  const int actor = match->phone(2).client->LocalPlayer().actorNumber;
  match->DropNetwork(2, 180);
  ASSERT_TRUE(Frames([&] { return DiceOf(0, 2).connectingPanel->activeSelf(); }, 5));
  // The phone still counts itself in the room while its connection is down.
  EXPECT_TRUE(match->phone(2).client->InRoom());
  ASSERT_TRUE(Frames([&] { return !match->phone(2).client->Resuming(); }, 240));
  EXPECT_EQ(match->phone(2).client->LocalPlayer().actorNumber, actor);
  ASSERT_TRUE(Frames([&] { return !DiceOf(0, 2).connectingPanel->activeSelf(); }, 5));
  EXPECT_TRUE(match->RunToEnd(OnlineMatch::STUCK_FRAMES));
  if (match->divergence()) Describe(*match->divergence());
  // Agreement is measured against phone 1's ranking, so any phone that differs is named in the
  // failure.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Manager(i).playerRanking, Manager(0).playerRanking) << "phone " << i + 1;
}

// The moment a phone's network fails, as that phone sees its match.
struct Drop {
  // Printed in failures and also turned into the test's name, so it must stay distinct once
  // everything but letters and digits is removed.
  const char* when;
  Boards board;
  std::size_t phone;
  // Tested against the dropping phone's own manager and app, since another phone may see the same
  // moment at a different frame.
  std::function<bool(ManagerOfGame&, App&)> now;
};

// Takes the parameter through WithParamInterface because the fixture already derives from the
// gtest base; TestWithParam would bring in a second one.
class KeptSeatDrops : public KeptSeat, public ::testing::WithParamInterface<Drop> {};

TEST_P(KeptSeatDrops, ThePhoneComesBackAndEveryPhoneAgreesToTheEnd) {
  const Drop& drop = GetParam();
  OnlineMatchSetup setup;
  setup.players = 3;
  setup.board = drop.board;
  setup.powerups = {2, 4, 5};
  setup.stock = 20;
  Begin(setup);
  ManagerOfGame& manager = Manager(drop.phone);
  // Failing here means the match never reached the wanted moment, so nothing was dropped and the
  // rest would prove nothing.
  ASSERT_TRUE(Frames([&] { return drop.now(manager, AppOf(drop.phone)); }, 60 * 60 * 20)) << "never " << drop.when;
  const int actor = match->phone(drop.phone).client->LocalPlayer().actorNumber;
  match->DropNetwork(drop.phone, 150);
  // The pause has to be watched from a phone that is still connected: phone index 0, or index 1
  // when 0 is the one dropped.
  const std::size_t other = drop.phone == 0 ? 1 : 0;
  // Looked up by actor number, and its playerId then picks the dice panel to watch, so the test
  // does not assume that phone index and player index match.
  PlayerMovement* piece = Manager(other).GetPlayer(actor);
  ASSERT_TRUE(piece);
  EXPECT_TRUE(Frames([&] { return DiceOf(other, piece->playerId).connectingPanel->activeSelf(); }, 5)) << drop.when;
  ASSERT_TRUE(Frames([&] { return !match->phone(drop.phone).client->Reconnecting(); }, 200)) << drop.when;
  EXPECT_EQ(match->phone(drop.phone).client->LocalPlayer().actorNumber, actor);
  EXPECT_TRUE(match->RunToEnd(OnlineMatch::STUCK_FRAMES)) << drop.when;
  if (match->divergence()) Describe(*match->divergence());
  // The phone that dropped is checked like the others: it must see the game end itself, with the
  // same ranking.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Manager(i).isGameOver) << drop.when << ", phone " << i + 1;
    EXPECT_EQ(Manager(i).playerRanking, Manager(0).playerRanking) << drop.when << ", phone " << i + 1;
  }
}

bool Moving(ManagerOfGame& m) {
  for (PlayerMovement* piece : m.dicePlayers) {
    // Entries of dicePlayers can be null, so each is tested before use.
    if (piece && piece->isMoveAllow) return true;
  }
  return false;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KeptSeatDrops,
    ::testing::Values(
        Drop{"during the roll", Boards::Classic, 1, [](ManagerOfGame& m, App&) { return m.isRolling; }},
        Drop{"during the walk", Boards::Classic, 2, [](ManagerOfGame& m, App&) { return Moving(m); }},
        Drop{"in the re-roll window", Boards::Classic, 1,
             [](ManagerOfGame& m, App&) {
               // Each link is checked because this runs from the start of the match, when any of
               // them may still be null.
               DiceController* own = m.DiceAtSeat(0);
               return own && own->rollController && own->rollController->rollButton &&
                      own->rollController->rollButton->interactable;
             }},
        Drop{"choosing a power-up's target", Boards::Classic, 1,
             [](ManagerOfGame& m, App&) { return m.isPowerupSelected && m.selectedPower != "Sheild"; }},
        Drop{"during a hazard", Boards::Rattlesnake, 2,
             [](ManagerOfGame&, App& app) {
               BoardMode* board = app.Instance<BoardMode>();
               return board && board->HazardRunning();
             }},
        Drop{"the master's own, mid-match", Boards::Classic, 0,
             [](ManagerOfGame& m, App&) { return m.turnsChanged >= 6; }}),
    [](const auto& info) {
      // Test names allow no spaces or punctuation, so only letters and digits are kept: "during
      // the roll" becomes "duringtheroll".
      std::string name;
      for (const char* c = info.param.when; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

}  // namespace
}  // namespace coil::test
