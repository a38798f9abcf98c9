// Bots' power-ups in bot matches.
#include "powerup_fixture.h"

namespace coil::test {

// Scripts the random draws that steer a bot's power-up, lets the human roll a one to pass the
// turn, and looks at the match while the bot is rolling and again once play is back with the
// human. Three draws matter: whether a power-up is used, its index in the bot's list, and the seat
// a magnet pulls. They must be scripted before the human's roll, because the bot's turn follows
// from it.
class BotPowerups : public PowerupFixture {
 protected:
  void Bots(int players) { Start({.players = players, .botMatch = true}); }
  // Seat 1's turn starts with the draws scripted.
  void BotTurn(std::vector<double> power, std::vector<double> pick, std::vector<double> target = {}) {
    app->random().Script("bot_power", power);
    app->random().Script("bot_power_pick", pick);
    if (!target.empty()) app->random().Script("bot_magnet_target", target);
    Faces({0});
    Tap("DiceButton_0");
    ASSERT_TRUE(Step([&] { return Turn() == 1 && Manager()->isBotRolling; }));
  }
};

TEST_F(BotPowerups, EachBotHasItsOwnListAndDrawsBelowSixteen) {
  Bots(4);
  using List = std::vector<std::string>;
  for (int seat = 1; seat < 4; ++seat) EXPECT_EQ(Manager()->botPowerups[seat], (List{"shield", "boost", "magnet"}));
  // The first value that uses nothing, so no pick is scripted. The tests below use 15, the last
  // that does.
  BotTurn({16}, {});
  EXPECT_EQ(Manager()->botPowerups[1].size(), 3u) << "16 is no use";
  EXPECT_FALSE(Manager()->isPowerupActivated);
}

TEST_F(BotPowerups, ShieldAndBoostGoThroughThePlayersFlags) {
  struct Case {
    int pick;
    const char* used;
    // A pointer to member lets one loop body check either flag.
    bool ManagerOfGame::*flag;
  };
  for (Case c : {Case{0, "shield", &ManagerOfGame::isShieldActive}, Case{1, "boost", &ManagerOfGame::isCatapultActive}}) {
    SCOPED_TRACE(c.used);
    app.reset();
    Bots(2);
    BotTurn({15}, {static_cast<double>(c.pick)});
    EXPECT_TRUE(Manager()->*c.flag);
    EXPECT_TRUE(Manager()->isPowerupActivated);
    EXPECT_EQ(Manager()->botPowerups[1].size(), 2u);
    EXPECT_EQ(std::count(Manager()->botPowerups[1].begin(), Manager()->botPowerups[1].end(), c.used), 0);
    // Start stocks one of each, and the human's one is still there.
    EXPECT_EQ(Wallet().TotalShields(), 1) << "bots spend no stock";
    ASSERT_TRUE(Step([&] { return Turn() == 0 && Idle(); }));
    EXPECT_FALSE(Manager()->*c.flag) << "over with the bot's move";
    EXPECT_FALSE(Manager()->isPowerupActivated);
  }
}

TEST_F(BotPowerups, ACatapultThatFinishesEndsWithTheMove) {
  Bots(3);
  PlaceAt(1, 94);
  PlaceAt(2, 50);
  BotTurn({15}, {1});
  ASSERT_TRUE(Manager()->isCatapultActive);
  Faces({2, 1});  // seat 1: 3 doubled to 6 reaches 100; seat 2: a 2
  ASSERT_TRUE(Step([&] { return Turn() == 0 && Idle(); }));
  EXPECT_TRUE(Piece(1).isReachedEnd);
  EXPECT_FALSE(Manager()->isCatapultActive);
  EXPECT_FALSE(Manager()->isPowerupActivated);
  // 50 and a 2 make 52; a catapult left in force would have made it 54.
  EXPECT_EQ(Piece(2).Square(), 52) << "the next player's roll is not doubled";
}

TEST_F(BotPowerups, AMagnetNeverTargetsTheBotsOwnSeat) {
  Bots(3);
  PlaceAt(0, 30);
  BotTurn({0}, {2}, {1, 1, 2});
  EXPECT_TRUE(Dice(2).isMagneticSelected) << "seat 1 drawn twice, drawn again";
  EXPECT_TRUE(Piece(2).isMagnetPower);
  EXPECT_FALSE(Piece(1).isMagnetPower);
  EXPECT_TRUE(Dice(2).targetImg->activeSelf());

  // A finished piece is drawn again too.
  app.reset();
  Bots(4);
  PlaceAt(3, 100);
  Piece(3).isReachedEnd = true;
  // Seat 3 has finished and seat 1 is the bot itself, so the first two draws are thrown away and
  // the third, seat 2, is pulled.
  BotTurn({0}, {2}, {3, 1, 2});
  EXPECT_FALSE(Piece(3).isMagnetPower);
  EXPECT_TRUE(Piece(2).isMagnetPower);

  app.reset();
  Bots(2);
  PlaceAt(0, 60);
  // BotTurn has the human roll a one first, so the piece stands on 61 when the magnet takes it.
  BotTurn({0}, {2}, {1, 0});
  EXPECT_TRUE(Piece(0).isMagnetPower) << "two players: always the human";
  // The human's next move goes back.
  ASSERT_TRUE(Step([&] { return Turn() == 0 && Idle(); }));
  RollAndPlayRound(2, {0});
  EXPECT_EQ(Piece(0).Square(), 58) << "61 back three";
  EXPECT_FALSE(Piece(0).isMagnetPower);
  EXPECT_FALSE(Manager()->isPowerupActivated);
}

// Seat 3 pulls seat 2, then the player's turn comes before seat 2 moves and a new selection
// drops that target: the power-up flag it set must go with it.
TEST_F(BotPowerups, ADroppedBotMagnetDoesNotLockThePlayersPowerups) {
  Start({.players = 4, .botMatch = true, .powerups = {1, 2}});
  // One draw for each bot in turn order: seats 1 and 2 draw 99 and use nothing, seat 3 draws 0 and
  // uses its magnet.
  app->random().Script("bot_power", {99, 99, 0});
  app->random().Script("bot_power_pick", {2});
  app->random().Script("bot_magnet_target", {2});
  RollAndPlayRound(0, {0, 0, 0});
  ASSERT_TRUE(Piece(2).isMagnetPower);
  ASSERT_TRUE(Manager()->isPowerupActivated);
  // Choosing a magnet of one's own starts a new selection, which clears the pull still waiting on
  // seat 2.
  Tap("PowerMagnet");
  EXPECT_FALSE(Piece(2).isMagnetPower);
  EXPECT_FALSE(Manager()->isPowerupActivated);
  // That the shield can be selected shows the panel is open again, beyond the flag itself.
  Tap("PowerShield");
  EXPECT_EQ(Manager()->selectedPower, "Sheild");
}

}  // namespace coil::test
