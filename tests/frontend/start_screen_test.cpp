/*
 * Plays the start screen of a complete headless app by tapping its buttons, from the first choices
 * into the match they start. The fixture stores a purse of 1200 coins, starts the app and runs a
 * frame, and each tap is followed by another frame so its effect can be read. The tests compare
 * what the player sees, the highlights and texts, with the options the StartScreen holds. After
 * Play the same choices are looked for in the objects of the match and in the purse.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "frontend/currency.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "scenes/scenes.h"
#include "scenes/start_screen.h"

namespace coil {
namespace {

class StartScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before StartApp so the first frame already shows it. 1200 lies between the stakes of
    // 1000 and 1500, so one rung of the ladder is out of reach.
    app.settings().SetInt("TotalCoins", 1200);
    StartApp(app);
    runner.Step();
  }
  void Tap(const std::string& name) {
    app.TapObject(name);
    runner.Step();
  }
  bool Chosen(const std::string& name) {
    // Chosen buttons are drawn in a highlight colour, the others plain.
    return app.world().FindObject(name)->GetComponent<Button>()->normalColor != Color::White();
  }
  std::string TextOf(const std::string& name) {
    return app.world().FindObject(name)->GetComponent<Text>()->text;
  }
  StartScreen& Screen() { return *app.world().FindObjectOfType<StartScreen>(); }

  App app;
  HeadlessRunner runner{app};
};

TEST_F(StartScreenTest, ShowsTheDefaultChoicesAndTheCoins) {
  EXPECT_NE(app.Instance<MenuManager>(), nullptr);
  EXPECT_TRUE(Chosen("Players4Button"));
  EXPECT_TRUE(Chosen("BoardClassicButton"));
  EXPECT_FALSE(Chosen("BotMatchToggle"));
  EXPECT_EQ(TextOf("BotMatchText"), "Bot match: Off");
  EXPECT_EQ(TextOf("BetText"), "Bet: Free");
  EXPECT_EQ(TextOf("StartCoinsText"), "Coins: 1200");
}

TEST_F(StartScreenTest, TappingAChoiceHighlightsItAlone) {
  const std::vector<std::string> players = {"Players2Button", "Players3Button", "Players4Button"};
  const std::vector<std::string> boards = {"BoardClassicButton", "BoardCobraButton", "BoardRattlesnakeButton",
                                           "BoardRainforestButton"};
  for (std::size_t i = 0; i < players.size(); ++i) {
    Tap(players[i]);
    // The buttons start at two players, so index 0 means 2 and index 2 means 4.
    EXPECT_EQ(Screen().options().players, static_cast<int>(i) + 2);
    // All buttons of the group are checked after each tap, so the highlight of the previous choice
    // has to be gone as well.
    for (std::size_t j = 0; j < players.size(); ++j) EXPECT_EQ(Chosen(players[j]), i == j) << players[j];
  }
  for (std::size_t i = 0; i < boards.size(); ++i) {
    Tap(boards[i]);
    // The list must stay in the order of the board enum, because the index is compared with its
    // numeric value.
    EXPECT_EQ(static_cast<int>(Screen().options().board), static_cast<int>(i));
    for (std::size_t j = 0; j < boards.size(); ++j) EXPECT_EQ(Chosen(boards[j]), i == j) << boards[j];
  }
  Tap("BotMatchToggle");
  EXPECT_TRUE(Screen().options().botMatch);
  EXPECT_TRUE(Chosen("BotMatchToggle"));
  EXPECT_EQ(TextOf("BotMatchText"), "Bot match: On");
  Tap("BotMatchToggle");
  EXPECT_FALSE(Screen().options().botMatch);
}

TEST_F(StartScreenTest, TheStakeRunsUpTheLadderAndPlayNeedsItsCoins) {
  // The ladder starts at Free, so the first tap gives 100 and the fifth wraps from 1500 back to 0.
  // With 1200 coins the 1500 stake can still be chosen, but Play is disabled until the next tap.
  const std::vector<std::pair<int, bool>> ladder = {{100, true}, {500, true}, {1000, true}, {1500, false}, {0, true}};
  for (auto [bet, playable] : ladder) {
    Tap("BetButton");
    EXPECT_EQ(Screen().options().bet, bet);
    EXPECT_EQ(TextOf("BetText"), bet == 0 ? "Bet: Free" : "Bet: " + std::to_string(bet));
    EXPECT_EQ(app.world().FindObject("PlayButton")->GetComponent<Button>()->interactable, playable) << bet;
  }
}

TEST_F(StartScreenTest, PlayStartsTheChosenMatchAndTakesTheStake) {
  Tap("Players3Button");
  Tap("BoardCobraButton");
  Tap("BotMatchToggle");
  Tap("BetButton");
  Tap("BetButton");  // 500
  Tap("PlayButton");
  // A second frame after the tap, so that the match scene is loaded before it is inspected.
  runner.Step();
  EXPECT_EQ(app.world().activeSceneName(), "MainScene");
  const LudoController& ludo = app.Shared<LudoController>();
  EXPECT_EQ(ludo.numberOfPlayers, 3);
  EXPECT_EQ(ludo.boards, Boards::Cobra);
  GameManager* manager = app.Instance<GameManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->DataTransferInfo.IsBotMatch);
  // One of the three seats is the player's, which leaves two bots to name.
  EXPECT_EQ(manager->DataTransferInfo.BotNames.size(), 2u);
  // Each Currency is a temporary made from the app, so the stake and the purse are read from state
  // kept outside it. 1200 - 500 leaves 700.
  EXPECT_EQ(Currency(app).currentCoinBet, 500);
  EXPECT_EQ(Currency(app).TotalCoins(), 700);
}

TEST_F(StartScreenTest, TheFirstPlayMakesTheGuestProfileWhoseAvatarTheMatchShows) {
  // The draws must be scripted before Play, which is when the profile is made. The 6 becomes the
  // avatar's index and 2024 the number in the guest name.
  app.random().Script("avatar", {6});
  app.random().Script("guest_name", {2024});
  Tap("PlayButton");
  runner.Step();
  GameManager* manager = app.Instance<GameManager>();
  EXPECT_EQ(manager->AvatarId(), 6);
  EXPECT_EQ(manager->PlayerName(), "Guest_2024");
  // Entry 0 is the local player's, and it holds the picture found at the drawn index, not the
  // index itself.
  EXPECT_EQ(manager->DataTransferInfo.Avatars.at(0), manager->avatars[6]);
}

TEST_F(StartScreenTest, HomeShowsTheStartScreenAgain) {
  // Fetched before the screen is hidden, so the final check needs no lookup of an inactive object.
  GameObject* screen = app.world().FindObject("StartScreen");
  ASSERT_NE(screen, nullptr);
  screen->SetActive(false);
  app.Instance<MenuManager>()->Home_Btn();
  EXPECT_TRUE(screen->activeSelf());
}

}  // namespace
}  // namespace coil
