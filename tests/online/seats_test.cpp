// Seats by actor number: every phone sees itself at seat 0 as "You" and the others after it.
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

class Seats : public OnlineFixture {};

TEST_F(Seats, FourPhonesSeeThemselvesAtSeatZeroAndTheOthersInActorOrder) {
  OnlineMatchSetup setup;
  setup.players = 4;
  Begin(setup);
  // Player index i joined i-th (actor i + 1); seat of each player index on each phone.
  const std::vector<std::map<int, int>> expected = {
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}},  // the smallest actor
      {{1, 0}, {2, 1}, {3, 2}, {0, 3}},
      {{2, 0}, {3, 1}, {0, 2}, {1, 3}},  // actor 3: player indexes 2, 3, 0, 1 at seats 0..3
      {{3, 0}, {0, 1}, {1, 2}, {2, 3}},  // the largest
  };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Manager(i).playersMapping, expected[i]) << "phone " << i + 1;
    EXPECT_EQ(Manager(i).playersRerolls[0].ui.playerName->text, "You");
    EXPECT_EQ(Manager(i).LocalPlayerIndex(), static_cast<int>(i));
    EXPECT_EQ(Manager(i).DiceAtSeat(0)->playerMovement, &Piece(i, static_cast<int>(i)));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Piece(i, p).multiplayerId, p + 1);
    // Avatars show untinted; the seat's colour is the border's.
    for (int seat = 0; seat < 4; ++seat) {
      const Color shown = Manager(i).playersRerolls[seat].ui.avatarBg->StateColor();
      EXPECT_EQ(shown.r + shown.g + shown.b + shown.a, 4.0f) << "phone " << i + 1 << " seat " << seat;
    }
  }
  // Phone 3 sees phone 4's player at seat 1 with its name.
  EXPECT_EQ(Manager(2).playersRerolls[1].ui.playerName->text, "Phone 4");
}

TEST_F(Seats, ATwoPlayerRoomGivesTheTwoEmptyPiecesNoActor) {
  OnlineMatchSetup setup;
  setup.players = 2;
  Begin(setup);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Piece(i, 0).multiplayerId, 1);
    EXPECT_EQ(Piece(i, 1).multiplayerId, 2);
    EXPECT_EQ(Piece(i, 2).multiplayerId, 0);
    EXPECT_EQ(Piece(i, 3).multiplayerId, 0);
    EXPECT_FALSE(Piece(i, 2).gameObject().activeSelf());
  }
  EXPECT_EQ(Manager(1).playersRerolls[1].ui.playerName->text, "Phone 1");
}

}  // namespace
}  // namespace coil::test
