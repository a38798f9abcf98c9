/*
 * Plays short matches to their end and checks the results screen: ranks, prizes, the title, and
 * the buttons that go home or start again. The stake leaves the coins at launch and the local
 * prize is added when the screen opens, so expected totals are the starting coins minus stakes
 * plus prizes. Tests of special endings call GameOver_UI directly, after filling in the ranking
 * where it matters. The settings and leave dialogs of a running match are covered too, with the
 * pause they cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "match/match_fixture.h"
#include "match/sound_manager.h"
#include "match/ui_manager.h"
#include "scenes/art_ids.h"

namespace coil::test {

class ResultsScreen : public MatchFixture {
 protected:
  // More than any stake used here, so a launch can always pay for itself.
  static constexpr int START_COINS = 5000;

  // A launched match (layout 0) whose pieces start on `squares` and roll `faces` in turn order.
  void PlayTo(const MatchOptions& options, const std::vector<int>& squares, const std::vector<double>& faces) {
    PlayToEnd(options, START_COINS, squares, faces);
  }
  // Fetched anew on each call, because a restart replaces the scene and the objects in it.
  UIManager& Ui() const { return *app->Instance<UIManager>(); }
  // A missing object or text gives a marker with its name, so a failed comparison says what was
  // absent and the test does not stop on a null pointer.
  std::string TextOf(const std::string& name) const {
    GameObject* object = app->world().FindObject(name);
    Text* text = object ? object->GetComponent<Text>() : nullptr;
    return text ? text->text : "<no text " + name + ">";
  }
  // Hidden and absent look the same here. Tests that need a control before its popup opens pass
  // true to the lookup.
  bool Shown(const std::string& name) const { return app->world().FindObject(name) != nullptr; }
  int Coins() const { return Currency(*app).TotalCoins(); }
  // One frame is enough for a button's own effect; tests that change scene step once more after
  // it.
  void Tap(const std::string& name) {
    app->TapObject(name);
    runner->Step();
  }
};

TEST_F(ResultsScreen, RowsShowEachRankWithItsPrizeAndOnlyTheLocalPrizeIsCredited) {
  struct Case {
    const char* name;
    int players, bet;
    std::vector<int> squares;
    std::vector<double> faces;
    std::vector<std::string> rewards;  // by row
    int humanRow;                      // 1-based
  };
  // The pot is all stakes together. With three or four players the second gets half a stake and
  // the winner the rest: 3 x 500 = 1500 gives 1250 and 250, and 4 x 500 = 2000 gives 1750 and 250.
  // With two players the winner takes it all. In the first row the human's six from 95 overshoots
  // 100 and does not move; player 1 then finishes with a five, and the human's own five comes
  // second.
  const Case cases[] = {
      {"3 players, bet 500, human second", 3, 500, {95, 95, 1}, {5, 4, 0, 4}, {"1250", "250", "0"}, 2},
      {"3 players, bet 500, human last", 3, 500, {1, 95, 95}, {0, 4, 4}, {"1250", "250", "0"}, 3},
      {"4 players, bet 500, human last", 4, 500, {1, 95, 95, 95}, {0, 4, 4, 4}, {"1750", "250", "0", "0"}, 4},
      {"2 players, bet 100, human wins", 2, 100, {95, 1}, {4}, {"200", "0"}, 1},
      // The human's finish ends the match early: the others are listed after, by index.
      {"4 players, bet 500, human wins early", 4, 500, {95, 1, 1, 1}, {4}, {"1750", "250", "0", "0"}, 1},
      {"3 players, no bet", 3, 0, {95, 95, 1}, {5, 4, 0, 4}, {"0", "0", "0"}, 2},
  };
  const char* labels[] = {"1st", "2nd", "3rd", "4th"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    PlayTo({.players = c.players, .bet = c.bet, .playerAuto = true}, c.squares, c.faces);
    ASSERT_TRUE(Shown("ResultsPanel"));
    // Runs over all four rows whatever the number of players, so rows left over from a larger
    // match would be noticed.
    for (std::size_t i = 0; i < 4; ++i) {
      std::string row = "RankRow" + std::to_string(i + 1);
      ASSERT_EQ(Shown(row), i < c.rewards.size()) << row;
      if (i >= c.rewards.size()) continue;
      EXPECT_EQ(TextOf(row + "Reward"), c.rewards[i]);
      EXPECT_EQ(TextOf(row + "Rank"), labels[i]);
      // Rows are in order of rank while names and avatars belong to seats, so the ranking
      // translates between them. Seat 0 is "You" and seat 1 is "Player_2".
      int player = Manager()->playerRanking[i];
      EXPECT_EQ(TextOf(row + "Name"), player == 0 ? "You" : "Player_" + std::to_string(player + 1));
      EXPECT_EQ(app->world().FindObject(row + "Avatar")->GetComponent<Image>()->sprite, Ui().players[player]);
    }
    int prize = std::stoi(c.rewards[static_cast<std::size_t>(c.humanRow - 1)]);
    // For the first row this is 5000 - 500 + 250 = 4750. The other players' prizes are shown but
    // do not reach these coins.
    EXPECT_EQ(Coins(), START_COINS - c.bet + prize);
    EXPECT_EQ(TextOf("CoinsText"), std::to_string(Coins()));
    EXPECT_EQ(Ui().creditedPrize(), prize);
  }
}

TEST_F(ResultsScreen, EndingTheMatchAgainPaysNothingMore) {
  PlayTo({.players = 2, .bet = 100, .playerAuto = true}, {95, 1}, {4});
  // 5000 - 100 + 200: the stake is paid and the whole pot of two stakes won.
  ASSERT_EQ(Coins(), START_COINS + 100);
  // Repeats the ending by both routes, the screen directly and then through the manager; the prize
  // must be paid once however often they run.
  Ui().GameOver_UI(0, "");
  Manager()->GameOver(0, 0, "");
  EXPECT_EQ(Coins(), START_COINS + 100);
  EXPECT_EQ(TextOf("RankRow1Reward"), "200");
}

TEST_F(ResultsScreen, OnlineEndingsChangeTheHeaderOrTheSecondPrize) {
  Launch({.players = 4, .bet = 500});
  // No match has been played, so the ranking is written by hand. The human is second, which after
  // a normal ending with this stake would bring 250.
  Manager()->playerRanking = {1, 0};
  Ui().GameOver_UI(0, "LEFT");
  EXPECT_EQ(TextOf("RankRow1Reward"), "1750");
  EXPECT_EQ(TextOf("RankRow2Reward"), "0");
  EXPECT_EQ(TextOf("ResultsHeader"), "You came 2nd") << "the title says how the local player placed";

  app.reset();
  Launch({.players = 4, .bet = 500});
  int coins = Coins();
  // The human is ranked first on purpose: a disconnection must pay nothing even then, and it shows
  // its own title in place of the rows.
  Manager()->playerRanking = {0, 1, 2, 3};
  Ui().GameOver_UI(0, "DISCONNECTED!");
  EXPECT_TRUE(Shown("ResultsPanel"));
  EXPECT_EQ(TextOf("ResultsHeader"), "DISCONNECTED!");
  EXPECT_FALSE(Shown("RankRow1"));
  EXPECT_EQ(Coins(), coins);
}

TEST_F(ResultsScreen, TheTitleSaysHowTheLocalPlayerPlacedAndTheCoinTotalFollowsThePrize) {
  const Ending cases[] = {
      {"a win", 2, {95, 1}, {4}, "You won!"},
      {"second of three", 3, {95, 95, 1}, {5, 4, 0, 4}, "You came 2nd"},
      {"last of four", 4, {1, 95, 95, 95}, {0, 4, 4, 4}, "You came 4th"},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    PlayTo({.players = c.players, .bet = 100, .playerAuto = true}, c.squares, c.faces);
    EXPECT_EQ(TextOf("ResultsHeader"), c.header);
    // Read after the prize is credited, so a total written to the screen too early would differ
    // here.
    EXPECT_EQ(TextOf("ResultsCoins"), std::to_string(Coins()));
  }
}

// The human's die sits low on the left; the results' buttons must not be under it, so taps
// meant for the die as the match ends stay on the results screen.
TEST_F(ResultsScreen, TapsOnTheDieAfterTheLastMoveDoNotPressHome) {
  Boot();
  // Set between boot and launch: the settings belong to the running app, and the launch takes the
  // stake from them.
  app->settings().SetInt("TotalCoins", START_COINS);
  LaunchLayout({.players = 2, .bet = 100}, 0);
  WaitForTurn(0);
  PlaceAt(0, 95);
  Faces({4});
  // Read once while the die is in play; the same point is tapped after the results have covered
  // the board.
  Vec2 die = app->world().FindObject("Dice_0")->transform().position().XY();
  // Tapping away, as a player does, through the last roll, the walk and well past the results.
  int framesAfter = 0;
  // Ends 90 frames after the match does, which allows 15 taps on the finished screen. The limit of
  // 60 x 30 = 1800 frames stops a match that never ends.
  for (int frame = 0; frame < 60 * 30 && framesAfter < 90; ++frame) {
    if (frame % 6 == 0) app->Tap(die);
    runner->Step();
    // In another scene there may be no match manager to ask, so the loop leaves first. The count
    // then stays below 90 and the check after it fails.
    if (app->world().activeSceneName() != "MainScene") break;
    if (Manager()->isGameOver) ++framesAfter;
  }
  EXPECT_EQ(framesAfter, 90) << "the match ended and its screen stayed";
  EXPECT_EQ(app->world().activeSceneName(), "MainScene");
  EXPECT_TRUE(Ui().resultsShown());
  EXPECT_TRUE(Shown("ResultsPanel"));
}

TEST_F(ResultsScreen, HomeLoadsTheMenuOnItsHomeScreen) {
  PlayTo({.players = 2, .bet = 100, .playerAuto = true}, {95, 1}, {4});
  Tap("HomeButton");
  // The tap's own frame handles the button; this one lets the menu scene take over.
  runner->Step();
  EXPECT_EQ(app->world().activeSceneName(), "MainMenu");
  EXPECT_TRUE(Shown("MenuHome"));
  EXPECT_TRUE(Shown("OfflineModeButton"));
  EXPECT_FALSE(Game()->SearchHomeMenu);
  // The old stake must not carry into the next match started from the menu.
  EXPECT_EQ(Currency(*app).currentCoinBet, 0);
  EXPECT_EQ(Coins(), START_COINS + 100);
}

TEST_F(ResultsScreen, HomeAfterBeingRemovedFromTheRoomStillGoesHome) {
  Launch({.players = 4});
  // Marks the match as online, the case in which Home goes through leaveRoom.
  Game()->DataTransferInfo.IsOffline = false;
  int leaves = 0;
  // Replaces the call that leaves the room with one that counts and reports failure. Home has to
  // load the menu whatever it returns, and ask only once.
  Ui().leaveRoom = [&] {
    ++leaves;
    return false;  // not in a room any more
  };
  Ui().GameOver_UI(0, "DISCONNECTED!");
  Tap("HomeButton");
  runner->Step();
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(app->world().activeSceneName(), "MainMenu");
}

TEST_F(ResultsScreen, RestartPlaysTheMatchSceneAgainForANewStake) {
  PlayTo({.players = 3, .bet = 500, .playerAuto = true}, {95, 95, 1}, {5, 4, 0, 4});
  ASSERT_EQ(Coins(), START_COINS - 500 + 250);
  // A reference that turns false when its object is destroyed. It shows that the restart built a
  // new manager and did not clear the old one.
  Ref<ManagerOfGame> finished(Manager());
  // Restart asks before it takes the stake again; Cancel keeps the results.
  Tap("RestartButton");
  EXPECT_TRUE(Shown("RestartPopup"));
  EXPECT_EQ(TextOf("RestartQuestion"), "Play again for 500 coins?");
  EXPECT_EQ(Coins(), START_COINS - 500 + 250);
  Tap("RestartNoButton");
  EXPECT_FALSE(Shown("RestartPopup"));
  EXPECT_TRUE(Shown("ResultsPanel"));
  EXPECT_EQ(Coins(), START_COINS - 500 + 250);
  Tap("RestartButton");
  Tap("RestartYesButton");
  runner->Step();
  EXPECT_EQ(app->world().activeSceneName(), "MainScene");
  ASSERT_NE(Manager(), nullptr);
  EXPECT_FALSE(finished);
  EXPECT_FALSE(Manager()->isGameOver);
  EXPECT_FALSE(Shown("ResultsPanel"));
  EXPECT_EQ(Ludo().numberOfPlayers, 3);
  // Two stakes and one prize: 5000 - 500 + 250 - 500 = 4250. The new match also keeps the three
  // players.
  EXPECT_EQ(Coins(), START_COINS - 1000 + 250);
}

TEST_F(ResultsScreen, TheLeaveDialogSaysWhatLeavingCosts) {
  struct Case {
    int bet;
    std::string question;
  };
  // Without a stake there is nothing to lose, so the second sentence is left out.
  for (const Case& c : {Case{500, "Leave the match? Your 500 coins are lost."}, Case{0, "Leave the match?"}}) {
    app.reset();
    Boot();
    app->settings().SetInt("TotalCoins", START_COINS);
    Launch({.players = 2, .bet = c.bet});
    Tap("LeaveButton");
    EXPECT_TRUE(Shown("LeavePopup"));
    EXPECT_EQ(TextOf("LeaveQuestion"), c.question) << c.bet;
    Tap("LeaveNoButton");
  }
}

TEST_F(ResultsScreen, RestartNeedsTheCoinsOfTheStake) {
  PlayTo({.players = 3, .bet = 500, .playerAuto = true}, {1, 95, 95}, {0, 4, 4});
  // One coin less than the stake of 500. The human came last and won nothing, so opening the
  // screen again only makes the button check the coins anew.
  app->settings().SetInt("TotalCoins", 499);
  Ui().GameOver_UI(0, "");
  EXPECT_FALSE(app->world().FindObject("RestartButton")->GetComponent<Button>()->interactable);
  // The button is still there but not interactable, so the tap must neither restart the match nor
  // take coins.
  Tap("RestartButton");
  runner->Step();
  EXPECT_TRUE(Manager()->isGameOver);
  EXPECT_EQ(Coins(), 499);
}

TEST_F(ResultsScreen, SettingsPausePlaysAndToggleMusicAndVibration) {
  Launch({.players = 2});
  AudioSource* music = app->Instance<SoundManager>()->MusicSource;
  // The toggles sit in a popup that is still closed, so the lookup is told to include inactive
  // objects.
  Image* musicToggle = app->world().FindObject("MusicToggle", true)->GetComponent<Image>();
  Image* vibrateToggle = app->world().FindObject("VibrateToggle", true)->GetComponent<Image>();
  EXPECT_EQ(musicToggle->sprite, art::TOGGLE_ON);
  EXPECT_EQ(vibrateToggle->sprite, art::TOGGLE_ON);

  Tap("SettingsButton");
  EXPECT_TRUE(Shown("SettingsPopup"));
  // Opening the settings stops game time, yet the taps below still work, since input does not wait
  // for the time scale.
  EXPECT_EQ(app->time().timeScale, 0);
  Tap("MusicToggle");
  EXPECT_TRUE(music->mute());
  EXPECT_EQ(musicToggle->sprite, art::TOGGLE_OFF);
  Tap("MusicToggle");
  EXPECT_FALSE(music->mute());
  EXPECT_EQ(musicToggle->sprite, art::TOGGLE_ON);
  Tap("VibrateToggle");
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(app->settings().GetInt("Vibrate", -1), 0);
  EXPECT_EQ(vibrateToggle->sprite, art::TOGGLE_OFF);
  Tap("VibrateToggle");
  EXPECT_EQ(app->settings().GetInt("Vibrate", -1), 1);
  EXPECT_EQ(vibrateToggle->sprite, art::TOGGLE_ON);
  Tap("CloseSettingsButton");
  EXPECT_FALSE(Shown("SettingsPopup"));
  EXPECT_EQ(app->time().timeScale, 1);
}

TEST_F(ResultsScreen, LeavingAsksFirstAndStayingResumes) {
  Launch({.players = 2, .bet = 100});
  Tap("LeaveButton");
  EXPECT_TRUE(Shown("LeavePopup"));
  EXPECT_EQ(app->time().timeScale, 0);
  Tap("LeaveNoButton");
  EXPECT_FALSE(Shown("LeavePopup"));
  EXPECT_EQ(app->time().timeScale, 1);
  EXPECT_EQ(app->world().activeSceneName(), "MainScene");

  // The second time the answer is yes. The time scale has to be back at 1 in the menu, or the
  // pause set by the dialog would outlast the match.
  Tap("LeaveButton");
  Tap("LeaveYesButton");
  runner->Step();
  EXPECT_EQ(app->world().activeSceneName(), "MainMenu");
  EXPECT_EQ(app->time().timeScale, 1);
  EXPECT_TRUE(Shown("MenuHome"));
}

TEST_F(ResultsScreen, TheVibrationSettingIsReadWhenTheMatchStarts) {
  Boot();
  // Written before the launch, because the toggle takes its picture from the setting as the match
  // is set up.
  app->settings().SetInt("Vibrate", 0);
  Launch({.players = 2});
  EXPECT_EQ(app->world().FindObject("VibrateToggle", true)->GetComponent<Image>()->sprite, art::TOGGLE_OFF);
}

}  // namespace coil::test

namespace coil::test {

// The menu clears the bet as it is built, not at its first frame: a launch right after start-up
// keeps its stake and so its prizes.
TEST(MatchStake, AMatchLaunchedBeforeTheMenusFirstFrameKeepsItsStake) {
  App app;
  HeadlessRunner runner(app);
  StartApp(app);
  app.settings().SetInt("TotalCoins", 1000);
  LaunchMatch(app, {.players = 3, .bet = 500});
  runner.Step(2);
  EXPECT_EQ(app.world().activeSceneName(), "MainScene");
  // If the menu cleared the bet in its first frame, this would be 0 and the match would pay no
  // prizes, although 1000 - 500 coins were already taken.
  EXPECT_EQ(Currency(app).currentCoinBet, 500);
  EXPECT_EQ(Currency(app).TotalCoins(), 500);
}

}  // namespace coil::test
