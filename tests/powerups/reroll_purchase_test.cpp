// Buying a re-roll in the two seconds after the player's roll.
#include "powerup_fixture.h"
#include "support/recording_analytics.h"

namespace coil::test {

class RerollPurchase : public PowerupFixture {
 protected:
  // The human's roll is read and its window is open.
  void RollIntoWindow(int faceIndex) {
    WaitForTurn(0);
    // Faces takes zero-based indexes, so 0 is a one and 2 is a three.
    Faces({static_cast<double>(faceIndex)});
    Tap("DiceButton_0");
    ASSERT_TRUE(Step([&] { return Reroll(0).rollButton->interactable; }));
  }
  // The face goes in before the tap, ready for the roll that the purchase starts. Nothing is
  // asserted, so refused purchases can use it too.
  void Buy(int faceIndex) {
    Faces({static_cast<double>(faceIndex)});
    Tap("Reroll_0");
  }
};

TEST_F(RerollPurchase, PricesDoubleWithinAndAcrossTurns) {
  // The last argument is the gems in the wallet: 20 - 2 = 18, then 18 - 4 = 14.
  Start({.players = 2}, 1, 20);
  RecordingAnalytics& analytics = RecordAnalytics(*app);
  EXPECT_EQ(Reroll(0).gemsCount->text, "2");
  RollIntoWindow(0);
  Buy(1);
  EXPECT_EQ(Wallet().TotalGems(), 18);
  EXPECT_EQ(Reroll(0).gemsCount->text, "4");
  EXPECT_FALSE(Reroll(0).rollButton->interactable) << "closed until the new roll is read";
  ASSERT_TRUE(Step([&] { return Reroll(0).rollButton->interactable; })) << "the new roll opens a new window";
  Buy(2);
  EXPECT_EQ(Wallet().TotalGems(), 14);
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  EXPECT_EQ(Piece(0).Square(), 4) << "the last roll, a three, is the one that moves";
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"resource:sink:gems:2:dice_reroll:reroll_gems_2",
                                                        "resource:sink:gems:4:dice_reroll:reroll_gems_4"}));

  // The turn is with player 1, who needs a face before play comes back to the human.
  Faces({0});
  RollIntoWindow(0);
  Buy(0);
  // The price kept doubling over the change of turn: 14 - 8 = 6, and the next one would be 16.
  EXPECT_EQ(Wallet().TotalGems(), 6);
  EXPECT_EQ(Reroll(0).gemIncrementer, 16);
}

TEST_F(RerollPurchase, RefusedWithTooFewGemsOrOutsideTheWindow) {
  Start({.players = 2}, 1, 3);
  // Before the roll the countdown runs: nothing to re-roll yet.
  Tap("Reroll_0");
  EXPECT_EQ(Wallet().TotalGems(), 3);
  RollIntoWindow(0);
  Buy(1);
  EXPECT_EQ(Wallet().TotalGems(), 1);
  ASSERT_TRUE(Step([&] { return Reroll(0).rollButton->interactable; }));
  Buy(1);
  EXPECT_EQ(Wallet().TotalGems(), 1) << "1 gem and a price of 4";
  EXPECT_EQ(Reroll(0).gemsCount->text, "4");
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  // Square 1 plus the bought two: the refused second purchase left that roll in force.
  EXPECT_EQ(Piece(0).Square(), 3);
}

TEST_F(RerollPurchase, ACatapultDoublesTheBoughtRollToo) {
  Start({.players = 2, .powerups = {3}}, 1, 2);
  PlaceAt(0, 50);
  Tap("PowerCatapult");
  RollIntoWindow(0);
  // Index 3 is a four, doubled by the catapult: 50 + 8 = 58. The two gems cover exactly the first
  // price.
  Buy(3);
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  EXPECT_EQ(Piece(0).Square(), 58);
  EXPECT_FALSE(Manager()->isCatapultActive);
}

}  // namespace coil::test
