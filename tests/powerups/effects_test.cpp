// What each power-up does to the moves, and how it ends.
#include "powerup_fixture.h"
#include "scenes/art_ids.h"

namespace coil::test {

// Plays short offline matches where the human in seat 0 uses one power-up and scripted dice settle
// the rolls, then reads squares, flags, pictures, stock and log. The usual order is to place the
// pieces, tap the panel, tap a target if the power needs one, and roll; a swap alone acts on the
// target tap. Loadout ids are 1 shield, 2 magnet, 3 catapult, 4 swap and 5 freeze. Dice are face
// indices, so 0 is a one and 5 a six.
class PowerupEffects : public PowerupFixture {};

TEST_F(PowerupEffects, ShieldStopsOneSnakeThenTheNextIsTaken) {
  Start({.players = 2, .powerups = {1}}, 3);
  PlaceAt(0, 14);
  Tap("PowerShield");
  // Index 3 is a four: 14 + 4 = 18, the head of a snake that ends on 2.
  Faces({3});
  Tap("DiceButton_0");
  EXPECT_TRUE(Manager()->isShieldActive);
  EXPECT_EQ(Sprite(0), art::PIECE_SHIELDED);
  // The match's own count is used up while the wallet still holds 2 of its 3. The second tap
  // further down is therefore refused by the limit for the match, not by an empty stock.
  EXPECT_EQ(Manager()->shieldCount, 0);
  EXPECT_EQ(Wallet().TotalShields(), 2);
  EXPECT_EQ(Manager()->powerupCounts[0]->text, "0");
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  EXPECT_EQ(Piece(0).Square(), 18) << "the snake's head holds the piece";
  EXPECT_FALSE(Manager()->isShieldActive);
  EXPECT_FALSE(Manager()->isPowerupActivated);
  EXPECT_EQ(Sprite(0), art::PIECES[0]);
  EXPECT_TRUE(app->log().Contains("USELESS_CODE_IF_TEST"));

  Faces({0});
  WaitForTurn(0);
  PlaceAt(0, 14);
  Tap("PowerShield");
  EXPECT_FALSE(Manager()->isPowerupSelected) << "spent for this match";
  RollAndPlayRound(3, {0});
  EXPECT_EQ(Piece(0).Square(), 2) << "down the snake";
}

TEST_F(PowerupEffects, ShieldStillClimbsALadderAndExpiresWithTheMove) {
  Start({.players = 2, .powerups = {1}});
  PlaceAt(0, 2);
  Tap("PowerShield");
  // A three takes the piece from 2 to 5, the foot of the ladder to 15. The shield holds off snakes
  // only.
  RollAndPlayRound(2, {0});
  EXPECT_EQ(Piece(0).Square(), 15);
  EXPECT_FALSE(Manager()->isShieldActive);
  EXPECT_TRUE(app->log().Contains("DisablePlayerPower"));
  EXPECT_EQ(Look(Manager()->powerSheild), "Idle");
}

TEST_F(PowerupEffects, CatapultDoublesTheRollWithinTheBoard) {
  struct Case {
    int from, faceIndex, to;
  };
  // A four doubled takes 50 to 58. A six doubled would take 91 to 103, past the end, so the piece
  // stays. A three doubled takes 94 to exactly 100.
  for (Case c : {Case{50, 3, 58}, Case{91, 5, 91}, Case{94, 2, 100}}) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " a " << c.faceIndex + 1);
    app.reset();
    Start({.players = 2, .powerups = {3}}, 2);
    PlaceAt(0, c.from);
    Tap("PowerCatapult");
    Faces({static_cast<double>(c.faceIndex), 0});
    Tap("DiceButton_0");
    // A roll that cannot be played starts no move, so the turn passing has to end the wait too.
    ASSERT_TRUE(Step([&] { return Piece(0).isMoveAllow || Turn() != 0; }));
    if (c.to != c.from) {
      // Read while the piece is still moving, and only where there is a move.
      EXPECT_EQ(Piece(0).movingSpeed, 2.0f);
    }
    // With two players, reaching 100 can end the match before the turn passes.
    ASSERT_TRUE(Step([&] { return Turn() != 0 || Manager()->isGameOver; }));
    EXPECT_EQ(Piece(0).Square(), c.to);
    EXPECT_EQ(app->log().Contains("NotPossible"), c.to == c.from);
    EXPECT_EQ(Wallet().TotalBoosts(), 1);
    if (!Manager()->isGameOver) {
      EXPECT_FALSE(Manager()->isCatapultActive) << "one move only";
    }
  }
}

TEST_F(PowerupEffects, AFrozenSeatWaitsForASixThatReleasesItWithoutMoving) {
  Start({.players = 2, .powerups = {5}});
  PlaceAt(1, 30);
  Tap("PowerFreeze");
  Target(1);
  EXPECT_TRUE(Dice(1).isFreezeSelected);
  // The human's one passes the turn; the 4 is seat 1's five.
  RollAndPlayRound(0, {4});
  EXPECT_TRUE(Dice(1).isFreezeActivate);
  EXPECT_EQ(Sprite(1), art::PIECE_FROZEN);
  EXPECT_EQ(Piece(1).Square(), 30) << "a five does not move a frozen piece";
  EXPECT_EQ(Wallet().TotalFreezes(), 0);

  RollAndPlayRound(0, {5});
  EXPECT_FALSE(Dice(1).isFreezeActivate);
  EXPECT_FALSE(Dice(1).targetImg->activeSelf());
  EXPECT_EQ(Sprite(1), art::PIECES[1]);
  EXPECT_EQ(Piece(1).Square(), 30) << "the six releases, it does not move";

  RollAndPlayRound(0, {1});
  EXPECT_EQ(Piece(1).Square(), 32);
}

TEST_F(PowerupEffects, AFrozenSeatUnderACatapultMovesDoubleAndStaysFrozen) {
  Start({.players = 2, .powerups = {3}});
  PlaceAt(0, 50);
  // Freezes the human's own seat by hand: the flag on the dice and the picture on the piece are
  // set separately.
  Dice(0).isFreezeActivate = true;
  Piece(0).SetPieceFreeze();
  Tap("PowerCatapult");
  RollAndPlayRound(1, {0});
  // A two doubled: 50 + 4 = 54. The catapult moves the piece without a six, yet does not thaw it.
  EXPECT_EQ(Piece(0).Square(), 54);
  EXPECT_TRUE(Dice(0).isFreezeActivate);
  EXPECT_EQ(Sprite(0), art::PIECE_FROZEN) << "the catapult's end leaves the freeze's picture";
}

TEST_F(PowerupEffects, MagnetPullsBackOnlyWithTheSquaresBehind) {
  struct Case {
    int from, faceIndex, to;
  };
  // From 3 there are not five squares behind, so the piece goes forward to 8. From 25 it goes back
  // to 20.
  for (Case c : {Case{3, 4, 8}, Case{25, 4, 20}, Case{10, 4, 15}}) {
    SCOPED_TRACE(testing::Message() << "seat 1 on " << c.from << " rolls " << c.faceIndex + 1);
    app.reset();
    Start({.players = 2, .powerups = {2}});
    PlaceAt(0, 60);
    PlaceAt(1, c.from);
    Tap("PowerMagnet");
    Target(1);
    RollAndPlayRound(0, {static_cast<double>(c.faceIndex)});
    EXPECT_EQ(Piece(1).Square(), c.to) << "back from 10 to the ladder at 5, which climbs to 15";
    EXPECT_FALSE(Piece(1).isMagnetPower);
    EXPECT_FALSE(Manager()->isMagnetActive);
    EXPECT_EQ(Wallet().TotalMagnets(), 0);
  }
}

TEST_F(PowerupEffects, SwapExchangesSquaresAtOnceAndSlidesBothPieces) {
  Start({.players = 3, .powerups = {4}});
  PlaceAt(0, 10);
  PlaceAt(2, 40);
  Tap("PowerSwap");
  Target(2);
  // The squares change with the tap itself; only the pictures need the frames waited for below.
  EXPECT_EQ(Piece(0).Square(), 40);
  EXPECT_EQ(Piece(2).Square(), 10);
  EXPECT_TRUE(Manager()->isSwapActive);
  EXPECT_EQ(Manager()->swapCount, 0);
  EXPECT_EQ(Wallet().TotalSwappings(), 0);
  ASSERT_TRUE(Step([&] { return !Manager()->isSwapActive; }));
  // Waypoints count from 0 and squares from 1, so square 40 is index 39.
  EXPECT_EQ(Piece(0).transform().position(), Piece(0).boardWayPoints[39]);
  EXPECT_EQ(Piece(2).transform().position(), Piece(2).boardWayPoints[9]);
  EXPECT_FALSE(Manager()->isPowerupActivated);
  EXPECT_FALSE(Dice(2).targetImg->activeSelf());
  RollAndPlayRound(0, {0, 0});
  EXPECT_EQ(Piece(0).Square(), 41) << "the next move starts from the new square";
}

TEST_F(PowerupEffects, RerollGivesOneExtraTurnHoweverOftenTapped) {
  Start({.players = 2, .powerups = {1}});
  PlaceAt(0, 20);
  Tap("PowerReroll");
  Tap("PowerReroll");
  EXPECT_EQ(Look(Manager()->powerReroll), "Active");
  Faces({0});
  Tap("DiceButton_0");
  // RollAndPlayRound would not do here: it waits for the turn to leave seat 0, and the extra turn
  // keeps it there.
  ASSERT_TRUE(Step([&] { return Piece(0).Square() == 21 && Idle(); }));
  EXPECT_EQ(Turn(), 0) << "the human plays again";
  EXPECT_EQ(Piece(1).Square(), 1);
  EXPECT_FALSE(Manager()->isRerollActive);
  EXPECT_EQ(Look(Manager()->powerReroll), "Idle");
  EXPECT_TRUE(Manager()->powerupObject->activeSelf()) << "the panel is back for the extra turn";
  RollAndPlayRound(0, {0});
  // Seat 1 moves its first step, from 1 to 2, only after the human's second roll.
  EXPECT_EQ(Piece(1).Square(), 2) << "then the turn passes as usual";
}

}  // namespace coil::test
