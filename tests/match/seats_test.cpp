/*
 * Launches matches with different player counts and options and checks what each seat then shows:
 * whether it is visible, its name, avatar and colour. The last test leaves a match in the middle
 * and starts another on the same app, to show that no turn or player count carries over.
 */
#include <algorithm>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/ui_manager.h"
#include "match_fixture.h"
#include "powerups/board_mode.h"

namespace coil::test {

class MatchSeats : public MatchFixture {
 protected:
  std::string NameAt(int seat) { return Manager()->playersRerolls[seat].ui.playerName->text; }
};

TEST_F(MatchSeats, OnlyTheSeatsOfThePlayersShow) {
  struct Case {
    int asked, played;
  };
  // Fewer than two players asked for still gives a match of two.
  for (Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{4, 4}}) {
    SCOPED_TRACE(c.asked);
    app.reset();
    Launch({.players = c.asked});
    EXPECT_EQ(Ludo().numberOfPlayers, c.played);
    EXPECT_EQ(Manager()->activePlayers.size(), static_cast<std::size_t>(c.played));
    // Goes through all the seats, so that the unused ones are checked to be hidden too.
    for (int i = 0; i < ManagerOfGame::MAX_PLAYERS; ++i) {
      EXPECT_EQ(Piece(i).gameObject().activeSelf(), i < c.played) << "piece " << i;
      EXPECT_EQ(Manager()->playersDiceUI[i]->activeSelf(), i < c.played) << "panel " << i;
    }
    EXPECT_FALSE(Manager()->loading->activeSelf());
    EXPECT_EQ(Turn(), 0);
    EXPECT_TRUE(Piece(0).isPlayer);
    EXPECT_FALSE(Piece(1).isPlayer);
  }
}

TEST_F(MatchSeats, OfflinePlayersAreNumberedAndBotsNamed) {
  Launch({.players = 4});
  EXPECT_EQ(NameAt(0), "You");
  EXPECT_EQ(NameAt(1), "Player_2");
  EXPECT_EQ(NameAt(2), "Player_3");
  EXPECT_EQ(NameAt(3), "Player_4");
  EXPECT_EQ(app->Instance<UIManager>()->playerNames[2], "Player_3");

  app.reset();
  // The names belong to the bots alone, so name 0 goes to seat 1. The empty one stands for seat 2,
  // which has to get some other name.
  Launch({.players = 4, .botMatch = true, .botNames = {"Ann", "", "Cleo"}});
  EXPECT_EQ(NameAt(0), "You");
  EXPECT_EQ(NameAt(1), "Ann");
  EXPECT_EQ(NameAt(3), "Cleo");
  EXPECT_FALSE(NameAt(2).empty());
  EXPECT_NE(NameAt(2), "Player_3");
  // The name picked for the empty entry is written back in its place, so the transfer data and the
  // seats agree.
  EXPECT_EQ(Game()->DataTransferInfo.BotNames, (std::vector<std::string>{"Ann", NameAt(2), "Cleo"}));
}

TEST_F(MatchSeats, EachPlayerHasAnAvatarAndAColour) {
  Launch({.players = 4});
  std::vector<std::string> seen;
  for (int seat = 0; seat < 4; ++seat) {
    const PlayerUI& ui = Manager()->playersRerolls[seat].ui;
    EXPECT_FALSE(ui.avatar->sprite.empty());
    // Counts the sprite among the earlier seats before adding it, so two seats with one avatar
    // fail.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), ui.avatar->sprite), 0);
    seen.push_back(ui.avatar->sprite);
    EXPECT_EQ(ui.border->color, Manager()->playerColors[seat]);
    EXPECT_EQ(app->Instance<UIManager>()->players[seat], ui.avatar->sprite);
    EXPECT_EQ(app->Instance<UIManager>()->playersColors[seat], Manager()->playerColors[seat]);
  }
}

TEST_F(MatchSeats, ReturnHomeResetsTheTurnAndTheNextMatchStartsWithTheHuman) {
  Launch({.players = 2, .playerAuto = true});
  // Leaves during the other player's turn, so a turn that wasn't reset would show as 1.
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  app->world().LoadScene("MainMenu");
  Game()->GoHome();
  // Checked before another frame runs: the reset happens within GoHome itself.
  EXPECT_EQ(Turn(), 0);
  runner->Step(2);
  EXPECT_EQ(app->world().activeSceneName(), "MainMenu");
  EXPECT_EQ(app->world().FindObjectsOfType<GameManager>().size(), 1u);
  EXPECT_TRUE(app->screen().keepAwake);
  EXPECT_FALSE(Game()->Initialized);
  EXPECT_TRUE(Game()->DataTransferInfo.IsOffline);

  // The app is not reset here, so state left by the first match would show up in this one.
  LaunchMatch(*app, {.players = 3});
  runner->Step(2);
  EXPECT_EQ(Turn(), 0);
  EXPECT_EQ(Ludo().numberOfPlayers, 3);
  EXPECT_TRUE(Step([&] { return Dice(0).diceCounter; }, 3));
}

}  // namespace coil::test
