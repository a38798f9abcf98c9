/*
 * Plays the menu's bot match from the waiting lobby to the loaded match, or to a stop halfway.
 * Random draws are scripted before the match is staged, because the bots' names are drawn as soon
 * as it starts. The tests then advance the fixed clock to just before and just after a bot or the
 * bet panel is due, and read the seats, the counter and the coins there.
 */
#include <regex>
#include <string>

#include "frontend/menu_fixture.h"
#include "match/ludo_controller.h"
#include "online/launcher.h"

namespace coil::testing {
namespace {

// What the lobby does when nobody came: its display stays up and the menu stages the bots.
class StagedBotMatch : public MenuTest {
 protected:
  // Sets by hand the state an unanswered lobby leaves, then starts the bots. No frame runs after
  // the start, so the caller's clock begins at the first wait.
  void Stage(const std::string& mode) {
    Open(1000);
    Tap(mode);
    app.Instance<Launcher>()->ToggleMatchmacking(true);
    Menu().isOffline = false;
    Menu().currentBet = 100;
    Menu().StartBotsMatch();
  }
};

TEST_F(StagedBotMatch, ThreeGuestsJoinOneByOneAndTheMatchStartsAfterTheLast) {
  // Each delay counts from the bot before, so the seats fill at about 1, 3 and 4.5 seconds. With
  // the 0.5 of bot_start the bet panel is due at 5; the steps below reach 4.96 and then 5.08.
  app.random().Script("bot_join", {1.0, 2.0, 1.5});
  app.random().Script("bot_start", {0.5});
  app.random().Script("bot_number", {1000, 9998, 4242});
  Stage("FourPlayerModeButton");
  EXPECT_FALSE(Shown("LobbySeat_1"));
  Seconds(1.02);
  EXPECT_TRUE(Shown("LobbySeat_1"));
  EXPECT_EQ(TextOf("LobbyName_1"), "Guest_1000");
  EXPECT_EQ(TextOf("PlayersJoinedText"), "Players Joined: 2/4");
  Seconds(1.9);
  EXPECT_FALSE(Shown("LobbySeat_2"));
  Seconds(0.12);
  EXPECT_EQ(TextOf("LobbyName_2"), "Guest_9998");
  EXPECT_EQ(TextOf("PlayersJoinedText"), "Players Joined: 3/4");
  Seconds(1.52);
  EXPECT_EQ(TextOf("PlayersJoinedText"), "Players Joined: 4/4");
  // A full lobby has not yet cost anything; the stake of 100 goes when the bet panel opens.
  EXPECT_EQ(Coins(), 1000);
  Seconds(0.4);
  EXPECT_FALSE(Shown("BetPanel"));
  Seconds(0.12);
  EXPECT_TRUE(Shown("BetPanel"));
  EXPECT_EQ(Coins(), 900);
  EXPECT_EQ(TextOf("BetName_3"), "Guest_4242");
  Seconds(3.6);
  ASSERT_EQ(app.world().activeSceneName(), "MainScene");
  const DataTransferInfo& record = Game().DataTransferInfo;
  // Stage set isOffline to false, yet the record says offline: a bot match is played as an offline
  // one with BotNames filled in.
  EXPECT_TRUE(record.IsOffline);
  EXPECT_TRUE(record.IsBotMatch);
  EXPECT_EQ(record.BotNames, (std::vector<std::string>{"Guest_1000", "Guest_9998", "Guest_4242"}));
  EXPECT_EQ(record.Avatars.size(), 4u);
}

TEST_F(StagedBotMatch, BotNamesAreGuestAndFourDigits) {
  Stage("FourPlayerModeButton");
  ASSERT_EQ(Menu().botNames.size(), 3u);
  // The numbers are unscripted here, and regex_match needs the whole name to fit, so a fifth digit
  // fails too.
  for (const std::string& name : Menu().botNames) EXPECT_TRUE(std::regex_match(name, std::regex("Guest_[0-9]{4}"))) << name;
}

// Stopping while the bots arrive ends the bot match too: no stake, no match.
TEST_F(StagedBotMatch, StoppingWhileBotsArriveCancelsTheMatch) {
  app.random().Script("bot_join", {1.0, 1.0, 1.0});
  Stage("FourPlayerModeButton");
  // Between the first bot at 1 second and the second at 2, so the stop meets a half-filled lobby.
  Seconds(1.5);
  Tap("StopMatchmakingButton");
  EXPECT_FALSE(Shown("Lobby"));
  // Long past the arrivals still due at 2 and 3 seconds, so a wait that survived the stop would
  // show.
  Seconds(10);
  EXPECT_EQ(app.world().activeSceneName(), "MainMenu");
  EXPECT_FALSE(Shown("BetPanel"));
  EXPECT_EQ(Coins(), 1000);
  EXPECT_FALSE(Menu().isBotMatch);
  EXPECT_FALSE(Menu().isOffline);
}

}  // namespace
}  // namespace coil::testing
