// Watching a private room's match from the code panel: no coins needed, nothing staked, the
// match screen says so and offers only the way out.
#include <set>
#include <string>

#include "lobby/lobby_fixture.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/manager_of_game.h"
#include "engine/ui/button.h"

namespace coil::testing {
namespace {

using WatchRoomTest = LobbyTest;

// The buttons a player could tap now: shown and taking taps.
std::set<std::string> Tappable(App& app) {
  std::set<std::string> names;
  for (Button* button : app.world().FindObjectsOfType<Button>()) {
    if (button->interactable) names.insert(button->gameObject().name());
  }
  return names;
}

bool InMatch(App& app) {
  GameManager* gm = app.Instance<GameManager>();
  return app.world().activeSceneName() == "MainScene" && gm && gm->PlayersInitialized;
}

TEST_F(WatchRoomTest, AWatcherWithNoCoinsFollowsARunningPrivateMatchAndLeavesIt) {
  App& host = Phone();
  const std::string code = Host(host, "PrivatePlayersCount2Button");
  App& friendPhone = Phone();
  JoinByCode(friendPhone, code);
  Seconds(4);  // the bet presentation
  ASSERT_TRUE(Until([&] { return InMatch(host) && InMatch(friendPhone); }));

  App& watcher = Phone(0);
  Tap(watcher, "PrivateModeButton");
  Type(watcher, "RoomCodeInput", code);
  Tap(watcher, "WatchButton");
  ASSERT_TRUE(Until([&] { return InMatch(watcher); }));
  EXPECT_TRUE(Service(watcher).Watching());
  EXPECT_EQ(TextOf(watcher, "WatchingText"), "Watching");
  EXPECT_FALSE(Shown(host, "WatchingText"));
  EXPECT_EQ(Coins(watcher), 0);
  EXPECT_EQ(Service(host).CurrentRoom()->playerCount, 2);
  EXPECT_EQ(Service(watcher).CurrentRoom()->playerCount, 2);
  // Its seats name the players, none of them "You"; no die of its is there to tap, no power-up.
  EXPECT_EQ(TextOf(watcher, "Name_0"), TextOf(friendPhone, "Name_1"));
  EXPECT_EQ(TextOf(watcher, "Name_1"), TextOf(host, "Name_1"));
  for (int seat = 0; seat < 2; ++seat) {
    EXPECT_FALSE(watcher.Instance<ManagerOfGame>()->DiceAtSeat(seat)->diceButton->GetComponent<Button>()->interactable) << "seat " << seat;
  }
  EXPECT_FALSE(Shown(watcher, "PowerupPanel"));
  // Of the match, only Leave; the settings are the phone's sound and vibration.
  EXPECT_EQ(Tappable(watcher), (std::set<std::string>{"LeaveButton", "SettingsButton"}));

  Tap(watcher, "LeaveButton");
  EXPECT_EQ(TextOf(watcher, "LeaveQuestion"), "Leave the match?");
  Tap(watcher, "LeaveYesButton");
  ASSERT_TRUE(Until([&] { return watcher.world().activeSceneName() == "MainMenu"; }));
  EXPECT_EQ(Coins(watcher), 0);
  EXPECT_TRUE(InMatch(host));
  EXPECT_EQ(Service(host).CurrentRoom()->playerCount, 2);
}

TEST_F(WatchRoomTest, AWrongCodeSaysThereIsNoMatchToWatch) {
  App& watcher = Phone();
  Tap(watcher, "PrivateModeButton");
  Type(watcher, "RoomCodeInput", "1999");
  Tap(watcher, "WatchButton");
  ASSERT_TRUE(Until([&] { return Shown(watcher, "JoinRoomErrorText"); }));
  EXPECT_EQ(TextOf(watcher, "JoinRoomErrorText"), "No match to watch with this room code");
  EXPECT_TRUE(Lobby(watcher).multiplayerButtons[0]->interactable);
}

}  // namespace
}  // namespace coil::testing
