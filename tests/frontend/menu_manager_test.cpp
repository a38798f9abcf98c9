/*
 * Drives the menu from the guest login to the loaded match and checks the screen, the settings
 * store and the record passed to the match. The choices build on each other: a mode resets board,
 * player count and bet, a board or player count puts the bet on the board's base, and bet and
 * player count give the first prize. Several tests run their cases on one phone and close the
 * panel in between, so they rely on the mode button clearing what the last case left. The bet
 * ladder's own functions are also tested without a phone.
 */
#include <string>
#include <vector>

#include "match/bet_ladder.h"
#include "frontend/menu_fixture.h"
#include "match/ludo_controller.h"
#include "scenes/art_ids.h"

namespace coil::testing {
namespace {

using MenuHome = MenuTest;

TEST_F(MenuHome, TheGuestButtonMakesTheProfileBeforeTheHomeScreenShowsIt) {
  app.random().Script("avatar", {5});
  app.random().Script("guest_name", {4321});
  // Stays on the login panel, so the state before the guest button can be checked first.
  Open(100, false);
  EXPECT_TRUE(Shown("LoginPanel"));
  EXPECT_FALSE(Shown("MenuHome"));
  Tap("GuestButton");
  EXPECT_FALSE(Shown("LoginPanel"));
  EXPECT_EQ(TextOf("PlayerNameText"), "Guest_4321");
  EXPECT_EQ(SpriteOf("AvatarImage"), art::AVATARS[5]);
}

TEST_F(MenuHome, TheCountersFollowTheStoreWithinAFrame) {
  Open(100);
  EXPECT_EQ(TextOf("TotalCoinText"), "100");
  // These Currency objects are the test's own and share only the store with the menu, so the
  // counters have to pick up the change from there on the next frame.
  Currency(app).AddTotalCoins(250);
  Currency(app).AddTotalGems(7);
  runner.Step();
  EXPECT_EQ(TextOf("TotalCoinText"), "350");
  EXPECT_EQ(TextOf("TotalGemText"), "7");
}

// Each mode starts from Classic, the base bet and its own player count, whatever was chosen.
TEST_F(MenuHome, EachModeResetsBoardBetAndPlayers) {
  struct Case {
    std::string mode;
    std::string title;
    int players;
    bool countRowShown;
  };
  // Offline lets the player pick the count and starts at 2; the other two modes fix it and hide
  // the row.
  const std::vector<Case> cases = {{"OfflineModeButton", "Offline", 2, true},
                                   {"TwoPlayerModeButton", "1 VS 1", 2, false},
                                   {"FourPlayerModeButton", "4 Players", 4, false}};
  Open(5000);
  for (const Case& c : cases) {
    // Leaves three players, Cobra and a raised bet behind, so a reset that is missed shows up. It
    // goes through the offline mode because that is the one with the player count buttons.
    Tap("OfflineModeButton");
    Tap("PlayersCount3Button");
    Tap("BoardCobraButton");
    Tap("AddBetButton");
    Tap("PopPlayCloseButton");
    Tap(c.mode);
    EXPECT_EQ(TextOf("PopPlayTitle"), c.title) << c.mode;
    EXPECT_EQ(Shown("PlayersRow"), c.countRowShown) << c.mode;
    EXPECT_EQ(Menu().selectedBoard, 0) << c.mode;
    EXPECT_EQ(SpriteOf("BoardClassicButton"), art::CHOICE_SELECTED) << c.mode;
    EXPECT_EQ(SpriteOf("BoardCobraButton"), art::CHOICE_BUTTON) << c.mode;
    EXPECT_EQ(TextOf("CurrentBetText"), "100") << c.mode;
    EXPECT_EQ(app.Shared<LudoController>().numberOfPlayers, c.players) << c.mode;
    EXPECT_EQ(Menu().isOffline, c.mode == "OfflineModeButton");
    Tap("PopPlayCloseButton");
  }
}

TEST_F(MenuHome, StartNeedsTheBoardsBaseBet) {
  struct Case {
    int coins;
    std::string board;
    bool pressable;
  };
  // The pairs sit on either side of a base bet: 499 and 500 around Cobra's 500, and 99 just under
  // Classic's 100. The same 499 coins are enough for Classic.
  const std::vector<Case> cases = {{499, "BoardCobraButton", false},   {500, "BoardCobraButton", true},
                                   {499, "BoardClassicButton", true},  {99, "BoardClassicButton", false},
                                   {499, "BoardRainforestButton", false}};
  for (const Case& c : cases) {
    // Each case has a phone of its own that starts with its coins. The fixture's helpers act on
    // app, not on this phone, so taps and lookups go to it directly.
    App phone;
    HeadlessRunner clock(phone);
    phone.settings().SetInt(Currency::TOTAL_COINS, c.coins);
    StartApp(phone);
    clock.Step();
    // The order matters, with a frame after each tap: the guest button leads to the home screen,
    // and the mode button opens the panel that holds the boards.
    for (const char* tap : {"GuestButton", "OfflineModeButton", c.board.c_str()}) {
      phone.TapObject(tap);
      clock.Step();
    }
    EXPECT_EQ(phone.world().FindObject("StartButton")->GetComponent<Button>()->interactable, c.pressable)
        << c.coins << " coins on " << c.board;
  }
}

TEST_F(MenuHome, TheBetStaysOnTheBoardsLadderAndWithinTheCoins) {
  struct Case {
    int coins;
    std::string board;
    std::vector<std::string> taps;
    std::vector<int> bets;  // after each tap
  };
  // The rungs are 100, 500, 1000 and 1500. Classic runs from 100 to 1000 and Cobra from 500 to
  // 1500. A raise needs the coins for the next rung, so 499 coins stay at 100, and a step past
  // either end leaves the bet as it was.
  const std::vector<Case> cases = {
      {499, "BoardClassicButton", {"AddBetButton"}, {100}},
      {500, "BoardClassicButton", {"AddBetButton", "AddBetButton"}, {500, 500}},
      {1000, "BoardClassicButton", {"AddBetButton", "AddBetButton", "AddBetButton"}, {500, 1000, 1000}},
      {1000, "BoardClassicButton", {"AddBetButton", "AddBetButton", "SubBetButton", "SubBetButton", "SubBetButton"},
       {500, 1000, 500, 100, 100}},
      {5000, "BoardCobraButton", {"AddBetButton", "AddBetButton", "AddBetButton"}, {1000, 1500, 1500}},
      {5000, "BoardCobraButton", {"AddBetButton", "AddBetButton", "SubBetButton", "SubBetButton", "SubBetButton"},
       {1000, 1500, 1000, 500, 500}},
      {1499, "BoardRattlesnakeButton", {"AddBetButton", "AddBetButton"}, {1000, 1000}},
  };
  Open(0);
  for (const Case& c : cases) {
    // Written while the phone runs; the new coins are in the store before the panel opens and the
    // bet is raised.
    app.settings().SetInt(Currency::TOTAL_COINS, c.coins);
    Tap("OfflineModeButton");
    Tap(c.board);
    for (std::size_t i = 0; i < c.taps.size(); ++i) {
      Tap(c.taps[i]);
      EXPECT_EQ(TextOf("CurrentBetText"), std::to_string(c.bets[i])) << c.board << " with " << c.coins << ", tap " << i;
    }
    Tap("PopPlayCloseButton");
  }
}

TEST(BetLadder, ABetOffTheTableGoesBackToTheBase) {
  // 1500 is on the ladder but above Classic's top of 1000, so a raise from it has to come down as
  // well.
  for (int odd : {-1, 0, 99, 250, 2000, 1500}) {
    // A million coins, so that the coins never limit the raise and the ladder alone decides.
    int raised = RaiseBet(odd, Boards::Classic, 1'000'000);
    int lowered = LowerBet(odd, Boards::Classic);
    // BetIndex gives -1 for a value that is no rung, so 0 or more means the bet is back on the
    // ladder.
    EXPECT_GE(BetIndex(raised), 0) << odd;
    EXPECT_GE(BetIndex(lowered), 0) << odd;
    EXPECT_LE(raised, 1000) << odd;
  }
  // 100 lies below Cobra's base, and the raise lands on that base of 500, not beyond it.
  EXPECT_EQ(RaiseBet(100, Boards::Cobra, 5000), 500);
  // Rungs count from 0 and must match exactly: 1500 is the fourth, while 1499 is none.
  EXPECT_EQ(BetIndex(1500), 3);
  EXPECT_EQ(BetIndex(1499), -1);
}

TEST_F(MenuHome, TheFirstPrizeFollowsTheBetAndThePlayers) {
  struct Case {
    std::string players;
    std::string board;
    int raises;
    int prize;
  };
  // The first prize is 2, 2.5 or 3.5 times the bet for two, three or four players. Cobra with four
  // gives 500 * 3.5 = 1750; raised once, with three, 1000 * 2.5 = 2500.
  const std::vector<Case> cases = {{"PlayersCount2Button", "BoardClassicButton", 0, 200},
                                   {"PlayersCount3Button", "BoardClassicButton", 0, 250},
                                   {"PlayersCount4Button", "BoardClassicButton", 0, 350},
                                   {"PlayersCount4Button", "BoardCobraButton", 0, 1750},
                                   {"PlayersCount3Button", "BoardCobraButton", 1, 2500}};
  Open(5000);
  for (const Case& c : cases) {
    Tap("OfflineModeButton");
    Tap(c.board);
    // The raises have to come after the player count, which would take them back.
    Tap(c.players);
    for (int r = 0; r < c.raises; ++r) Tap("AddBetButton");
    EXPECT_EQ(TextOf("FirstPrizeText"), std::to_string(c.prize)) << c.players << " " << c.board;
    Tap("PopPlayCloseButton");
  }
  // Another player count takes the bet back to the board's base bet.
  Tap("OfflineModeButton");
  Tap("AddBetButton");
  EXPECT_EQ(TextOf("CurrentBetText"), "500");
  Tap("PlayersCount3Button");
  EXPECT_EQ(TextOf("CurrentBetText"), "100");
  EXPECT_EQ(SpriteOf("PlayersCount3Button"), art::CHOICE_SELECTED);
  EXPECT_EQ(SpriteOf("PlayersCount2Button"), art::CHOICE_BUTTON);
}

TEST_F(MenuHome, AnOfflineStartTakesTheStakeOnceAndPresentsThePot) {
  Open(2000);
  Tap("OfflineModeButton");
  Tap("PlayersCount3Button");
  Tap("BoardCobraButton");
  // Two fingers on Start in one frame: one stake.
  app.TapObject("StartButton");
  // No frame runs between the two taps, so both come before the panel closes. A second stake would
  // leave 1000 coins instead of 1500.
  app.TapObject("StartButton");
  runner.Step();
  EXPECT_EQ(Coins(), 1500);
  EXPECT_EQ(Currency(app).currentCoinBet, 500);
  EXPECT_TRUE(Shown("BetPanel"));
  EXPECT_FALSE(Shown("PopPlay"));
  EXPECT_TRUE(Shown("CobraIcon"));
  EXPECT_FALSE(Shown("ClassicIcon"));
  EXPECT_EQ(TextOf("ModeNameText"), "Cobra");
  EXPECT_EQ(TextOf("BetName_0"), "You");
  EXPECT_EQ(TextOf("BetName_1"), "Player_2");
  EXPECT_EQ(TextOf("BetName_2"), "Player_3");
  // Three players fill seats 0 to 2, so the fourth stays hidden.
  EXPECT_FALSE(Shown("BetSeat_3"));
  EXPECT_EQ(TextOf("BetStakeText_0"), "500");
  EXPECT_EQ(TextOf("BetTotalText"), "0");
  // The stakes move into the pot about 2 seconds in: at 1.95 it still reads 0, at 2.05 it holds 3
  // * 500 = 1500 and the seats read 0.
  Seconds(1.95);
  EXPECT_EQ(TextOf("BetTotalText"), "0");
  Seconds(0.1);
  EXPECT_EQ(TextOf("BetTotalText"), "1500");
  EXPECT_EQ(TextOf("BetStakeText_1"), "0");
  EXPECT_EQ(app.world().activeSceneName(), "MainMenu");
  Seconds(1.5);
  EXPECT_EQ(app.world().activeSceneName(), "MainScene");
  const DataTransferInfo& record = Game().DataTransferInfo;
  EXPECT_TRUE(record.IsOffline);
  EXPECT_FALSE(record.IsBotMatch);
  EXPECT_EQ(record.NrOfPlayers, 3);
  ASSERT_EQ(record.Avatars.size(), 3u);
  // The avatar was drawn without a script, so it is compared with whatever the profile holds.
  EXPECT_EQ(record.Avatars[0], Game().avatars[static_cast<std::size_t>(Game().AvatarId())]);
  EXPECT_EQ(app.Shared<LudoController>().boards, Boards::Cobra);
  // Loading the match must not take the stake again.
  EXPECT_EQ(Coins(), 1500);
}

}  // namespace
}  // namespace coil::testing
