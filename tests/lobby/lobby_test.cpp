/*
 * Runs whole game clients, one App per phone, against one test server and checks public
 * matchmaking from the menu tap to the loaded match. Search taps a mode button, Until lets the
 * phones run until a condition holds, and Seconds lets a set time pass, so most tests alternate an
 * action, a wait for its effect and checks of screen texts, coins and room state. Phones join one
 * after another, each wait finishing before the next search, because seat order and the master
 * role depend on who came first. Some tests swap in scripted random values, raw network clients or
 * a scripted social backend for what the game itself would not produce on demand.
 */
#include <string>
#include <vector>

#include "backends/local/toast_share_sheet.h"
#include "lobby/lobby_fixture.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "platform/facebook_service.h"
#include "scenes/art_ids.h"
#include "scenes/match_launch.h"
#include "social/scripted_social.h"

namespace coil::testing {
namespace {

TEST(LobbyTexts, TheTimerShowsWholeSecondsTruncated) {
  // Fractions are dropped, not rounded: 65.9 becomes 65 whole seconds, which is 1 minute and 5
  // seconds. Minutes do not roll over into hours, so 3600 shows as 60:00.
  const std::vector<std::pair<double, std::string>> cases = {{0, "Time Elasped: 00:00"},
                                                             {9.99, "Time Elasped: 00:09"},
                                                             {65.9, "Time Elasped: 01:05"},
                                                             {3600, "Time Elasped: 60:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(Launcher::FormatTime(seconds), text) << seconds;
  EXPECT_EQ(Launcher::PlayersJoinedText(3, 4), "Players Joined: 3/4");
}

TEST_F(LobbyTest, ACreatorAloneGetsBotsAfterTheTimeoutAndPaysWhenTheyStart) {
  App& a = Phone(1000);
  // The delays are scripted before the search starts, so the timeline is fixed: the search gives
  // up at 5 s, a bot sits down 1 s later, and the bots start 0.5 s after that.
  a.random().Script("matchmaking_timeout", {5});
  a.random().Script("bot_join", {1.0});
  a.random().Script("bot_start", {0.5});
  Search(a, "TwoPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a) && Shown(a, "LobbySeat_0"); }));
  EXPECT_EQ(TextOf(a, "LobbyName_0"), "You");
  EXPECT_EQ(TextOf(a, "PlayersJoinedText"), "Players Joined: 1/2");
  EXPECT_FALSE(Shown(a, "RoomCodeRow"));
  // Being in the lobby costs nothing yet; the 100 coins go only when the match is about to start.
  EXPECT_EQ(Coins(a), 1000);
  // 4.9 s is just short of the scripted 5, and the 0.2 s that follow carry the clock to 5.1, so
  // the two checks bracket the timeout.
  Seconds(4.9);
  EXPECT_TRUE(Service(a).InRoom());
  Seconds(0.2);
  EXPECT_FALSE(Service(a).InRoom()) << "the search ends when nobody came";
  // The network room is gone but the lobby screen stays, because the bots take their seats in it
  // without a room.
  EXPECT_TRUE(Shown(a, "Lobby"));
  Seconds(1.0);
  EXPECT_TRUE(Shown(a, "LobbySeat_1"));
  EXPECT_EQ(TextOf(a, "PlayersJoinedText"), "Players Joined: 2/2");
  Seconds(0.6);
  EXPECT_EQ(Coins(a), 900);
  // The stake is already paid here; this time lets the bet presentation run out before the match
  // scene is checked.
  Seconds(3.6);
  ASSERT_EQ(a.world().activeSceneName(), "MainScene");
  EXPECT_TRUE(a.Instance<GameManager>()->DataTransferInfo.IsBotMatch);
}

// A stopped search leaves nothing behind: its timeout never brings bots afterwards.
TEST_F(LobbyTest, StoppingBeforeTheTimeoutBringsNoBotsLater) {
  App& a = Phone(1000);
  a.random().Script("matchmaking_timeout", {5});
  Search(a, "TwoPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  Seconds(2);
  Tap(a, "StopMatchmakingButton");
  // With the 2 s before the stop this makes 14 s, well past the scripted timeout of 5, so a timer
  // that outlived the search would have shown its bots by now.
  Seconds(12);
  ASSERT_EQ(a.world().activeSceneName(), "MainMenu");
  EXPECT_FALSE(Shown(a, "Lobby"));
  EXPECT_FALSE(Shown(a, "BetPanel"));
  EXPECT_FALSE(a.Instance<MenuManager>()->isBotMatch);
  EXPECT_EQ(Coins(a), 1000);
}

TEST_F(LobbyTest, ASecondPlayerStopsTheTimeoutForGood) {
  App& a = Phone();
  App& b = Phone();
  a.random().Script("matchmaking_timeout", {5});
  // A room for four is used so that the second player does not fill it, which would start the
  // match and hide what became of the timeout.
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  // The second search begins only once the first phone is in its room, so there is a room to find
  // and the seats are settled: a in seat 0, b in seat 1.
  Search(b, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(b) && Shown(a, "LobbySeat_1"); }));
  EXPECT_EQ(Service(a).CurrentRoom()->name, Service(b).CurrentRoom()->name);
  EXPECT_EQ(TextOf(a, "PlayersJoinedText"), "Players Joined: 2/4");
  // Seat numbers are the same on both phones, while "You" marks each phone's own player: seat 0 on
  // a, seat 1 on b.
  EXPECT_EQ(TextOf(a, "LobbyName_0"), "You");
  EXPECT_EQ(TextOf(a, "LobbyName_1"), b.Instance<GameManager>()->PlayerName());
  EXPECT_EQ(TextOf(b, "LobbyName_1"), "You");
  Seconds(12);
  EXPECT_TRUE(InLobby(a));
  EXPECT_FALSE(Shown(a, "LobbySeat_2")) << "no bots after a second player came";
  EXPECT_FALSE(a.Instance<MenuManager>()->isBotMatch);
  // A phone made without an amount holds 5000 coins, so an unchanged balance shows that no stake
  // was taken.
  EXPECT_EQ(Coins(a), 5000);
}

TEST_F(LobbyTest, ATwoPlayerSearchNeverJoinsAFourPlayerRoom) {
  App& a = Phone();
  App& b = Phone();
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  Search(b, "TwoPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(b); }));
  // The four-player room still has three free seats when b searches. If the size were ignored, b
  // would land there and both phones would read 2/4.
  EXPECT_NE(Service(a).CurrentRoom()->name, Service(b).CurrentRoom()->name);
  EXPECT_EQ(TextOf(b, "PlayersJoinedText"), "Players Joined: 1/2");
  EXPECT_EQ(TextOf(a, "PlayersJoinedText"), "Players Joined: 1/4");
}

TEST_F(LobbyTest, AFullRoomPlaysTheBetPresentationAndTheMasterLoadsTheMatchForAll) {
  App& a = Phone(1000);
  App& b = Phone(1000);
  Search(a, "TwoPlayerModeButton", "BoardCobraButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  Search(b, "TwoPlayerModeButton", "BoardCobraButton");
  // The second join fills the room, so the presentation opens on both phones without another tap.
  ASSERT_TRUE(Until([&] { return Shown(a, "BetPanel") && Shown(b, "BetPanel"); }));
  for (App* phone : {&a, &b}) {
    // In place before the presentation ends: the master's load may come first.
    EXPECT_FALSE(phone->Instance<GameManager>()->DataTransferInfo.IsOffline);
    // Each phone has already paid the Cobra stake of 500 from its 1000, while the panel is still
    // showing.
    EXPECT_EQ(Coins(*phone), 500);
    EXPECT_EQ(TextOf(*phone, "ModeNameText"), "Cobra");
  }
  EXPECT_EQ(TextOf(a, "BetName_0"), "You");
  EXPECT_EQ(TextOf(b, "BetName_1"), "You");
  Seconds(0.1);
  // The full room is closed to newcomers during the presentation, before the match scene loads.
  EXPECT_FALSE(Service(a).CurrentRoom()->isOpen);
  Seconds(3.5);
  // The second phone follows the master's load over the network, so the scenes need not change in
  // the same frame.
  ASSERT_TRUE(Until([&] {
    return a.world().activeSceneName() == "MainScene" && b.world().activeSceneName() == "MainScene";
  }));
  for (App* phone : {&a, &b}) {
    const DataTransferInfo& record = phone->Instance<GameManager>()->DataTransferInfo;
    EXPECT_FALSE(record.IsOffline);
    EXPECT_EQ(record.NrOfPlayers, 2);
    EXPECT_EQ(phone->Shared<LudoController>().boards, Boards::Cobra);
    // The balance is checked again after the load, since a second charge on entering the match
    // would leave 0.
    EXPECT_EQ(Coins(*phone), 500) << "one stake";
  }
}

TEST_F(LobbyTest, WhenTheMasterLeavesBeforeTheRoomIsFullNobodyStartsIt) {
  App& a = Phone();
  App& b = Phone();
  App& c = Phone();
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  Search(b, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(b); }));
  Tap(a, "StopMatchmakingButton");
  // Both effects are awaited, the leaver out of the room and b promoted to master, so that c joins
  // a room whose handover is complete.
  ASSERT_TRUE(Until([&] { return !Service(a).InRoom() && Service(b).IsMasterClient(); }));
  EXPECT_FALSE(Shown(a, "Lobby"));
  EXPECT_TRUE(Lobby(a).offlineButtons[0]->interactable);
  Search(c, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(c); }));
  // Two of four are present under a new master. These seconds give a wrongly started presentation
  // time to appear.
  Seconds(3);
  EXPECT_FALSE(Shown(b, "BetPanel"));
  EXPECT_FALSE(Shown(c, "BetPanel"));
  EXPECT_EQ(TextOf(b, "PlayersJoinedText"), "Players Joined: 2/4");
}

// A newcomer sits in the seat a leaver left, not on top of a player who is still there.
TEST_F(LobbyTest, ANewcomerTakesTheFirstFreeSeat) {
  App& a = Phone();
  App& b = Phone();
  App& c = Phone();
  App& d = Phone();
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  Search(b, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(b); }));
  Search(c, "FourPlayerModeButton");
  // Waiting until a sees seat 2 makes sure that all three seats are taken in order before b gives
  // up the middle one.
  ASSERT_TRUE(Until([&] { return InLobby(c) && Shown(a, "LobbySeat_2"); }));
  const std::string cName = c.Instance<GameManager>()->PlayerName();
  Tap(b, "StopMatchmakingButton");
  ASSERT_TRUE(Until([&] { return !Shown(a, "LobbySeat_1"); }));
  // Two players remain, in seats 0 and 2. Seating by head count would give d seat 2, which is c's;
  // the first free seat is 1.
  Search(d, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(d) && Shown(a, "LobbySeat_1"); }));
  EXPECT_EQ(TextOf(a, "LobbyName_1"), d.Instance<GameManager>()->PlayerName());
  EXPECT_EQ(TextOf(a, "LobbyName_2"), cName);
  EXPECT_EQ(TextOf(a, "PlayersJoinedText"), "Players Joined: 3/4");
}

// What another phone claims about itself is shown, and a picture it cannot have is avatar 0.
TEST_F(LobbyTest, SeatsShowYouTheOthersNamesAndAvatarZeroForABadAvatarId) {
  App& a = Phone();
  // The local player gets a picture other than 0, so the check on seat 0 can tell it from the
  // fallback in seat 1.
  a.Instance<GameManager>()->SetAvatarId(3);
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  struct Case {
    platform::RpcArg avatar;
    std::string name;
  };
  // Three ways to be wrong: text that is no number, a number with no picture behind it, and a
  // negative value sent as an integer where a phone's id otherwise travels as a string.
  const std::vector<Case> cases = {{std::string("not a number"), "Raw"}, {std::string("42"), "Far"},
                                   {int32_t{-1}, "Neg"}};
  for (const Case& c : cases) {
    // A bare network client stands in for the other phone, because it can claim properties that
    // the game's own menus would not set.
    OnlinePhone& raw = phones.Add();
    raw.client->SetLocalPlayerProperties({{"avatar_id", c.avatar}, {"player_name", c.name}});
    raw.client->ConnectUsingSettings();
    ASSERT_TRUE(Until([&] { return raw.client->IsConnectedAndReady(); }));
    raw.client->JoinRoom(Service(a).CurrentRoom()->name);
    // The name is the signal that this case's player has been seated; only then does the avatar
    // beside it belong to the case under test.
    ASSERT_TRUE(Until([&] { return TextOf(a, "LobbyName_1") == c.name; }))
        << c.name << ": seat 1 shows '" << TextOf(a, "LobbyName_1") << "', raw in room " << raw.client->InRoom();
    EXPECT_EQ(a.world().FindObject("LobbyAvatar_1")->GetComponent<Image>()->sprite, art::AVATARS[0]) << c.name;
    EXPECT_EQ(a.world().FindObject("LobbyAvatar_0")->GetComponent<Image>()->sprite, art::AVATARS[3]);
    raw.client->LeaveRoom();
    // The seat must be empty again before the next client joins, or that client would sit in seat
    // 2 and the checks on seat 1 would read the wrong player.
    ASSERT_TRUE(Until([&] { return !Shown(a, "LobbySeat_1"); }));
  }
}

TEST_F(LobbyTest, ASeatWithASocialIdShowsItsPictureOnceItArrives) {
  App& a = Phone();
  ScriptedSocial social;
  social.initialized = true;
  // The scripted backend is in place before the search, so the picture request made when the seat
  // fills goes to it and waits for the test's answer.
  a.Shared<FacebookService>().Configure(&social, platform::Secret("app-token"));
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  OnlinePhone& raw = phones.Add();
  raw.client->SetLocalPlayerProperties({{"avatar_id", std::string("4")}, {"player_name", std::string("Sam")},
                                        {"fb_id", std::string("2002")}});
  raw.client->ConnectUsingSettings();
  ASSERT_TRUE(Until([&] { return raw.client->IsConnectedAndReady(); }));
  raw.client->JoinRoom(Service(a).CurrentRoom()->name);
  ASSERT_TRUE(Until([&] { return TextOf(a, "LobbyName_1") == "Sam"; }));
  // Until the picture arrives the seat shows the avatar the player chose, here number 4.
  EXPECT_EQ(a.world().FindObject("LobbyAvatar_1")->GetComponent<Image>()->sprite, art::AVATARS[4]);
  ASSERT_EQ(social.requests.size(), 1u) << "only the seat with a social id asks";
  EXPECT_EQ(social.requests[0].path, "/2002/picture");
  social.Answer(0, PictureOf(2, 2));
  EXPECT_EQ(a.world().FindObject("LobbyAvatar_1")->GetComponent<Image>()->sprite, "social/2002");
  // The answer changes only the seat that asked for it, not the local player's.
  EXPECT_NE(a.world().FindObject("LobbyAvatar_0")->GetComponent<Image>()->sprite, "social/2002");
}

// Leaving for the background ends a search: no half lobby survives a pause.
TEST_F(LobbyTest, APauseStopsTheSearchAndTheReturnReconnects) {
  App& a = Phone();
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  a.PushInput({InputEvent::Kind::Pause, {}, {}, {}});
  // Reconnecting is tried about once a second, so two seconds leave room for a background attempt
  // to show itself.
  Seconds(2);
  EXPECT_FALSE(Service(a).IsConnected()) << "nothing reconnects in the background";
  EXPECT_FALSE(Shown(a, "Lobby"));
  EXPECT_FALSE(Lobby(a).isMatchmaking);
  a.PushInput({InputEvent::Kind::Resume, {}, {}, {}});
  ASSERT_TRUE(Until([&] { return Service(a).IsConnectedAndReady() && Lobby(a).multiplayerButtons[0]->interactable; }));
  EXPECT_TRUE(Lobby(a).offlineButtons[0]->interactable);
}

TEST_F(LobbyTest, ALostConnectionTurnsTheOnlineButtonsOffAndRetriesOnceASecond) {
  App& a = Phone();
  server.Terminate();
  ASSERT_TRUE(Until([&] { return !Service(a).IsConnected(); }));
  Seconds(0.1);
  EXPECT_FALSE(Lobby(a).multiplayerButtons[0]->interactable);
  EXPECT_TRUE(Lobby(a).offlineButtons[0]->interactable);
  // The log line serves as the counter of attempts, so its wording is part of this test. Three new
  // attempts have two gaps of one second between them, hence at least 2.0 s.
  const std::size_t before = a.log().Count("Connecting to master server...");
  const double start = a.time().unscaledTime;
  ASSERT_TRUE(Until([&] { return a.log().Count("Connecting to master server...") >= before + 3; }));
  EXPECT_GE(a.time().unscaledTime - start, 2.0) << "three attempts take at least two seconds";
}

// After a match and the way home, the lobby still hears of a lost connection first-hand.
TEST_F(LobbyTest, ALostConnectionAfterAMatchStillEndsTheSearch) {
  App& a = Phone();
  LaunchMatch(a, {.players = 2});
  ASSERT_TRUE(Until([&] { return a.world().activeSceneName() == "MainScene" && Shown(a, "LeaveButton"); }));
  Tap(a, "LeaveButton");
  Tap(a, "LeaveYesButton");
  // Leaving the match brings the menu back, and the online buttons turn on only when the
  // connection is ready, so the search must wait for them.
  ASSERT_TRUE(Until([&] { return Shown(a, "MenuHome") && Lobby(a).multiplayerButtons[0]->interactable; }));
  Search(a, "FourPlayerModeButton");
  ASSERT_TRUE(Until([&] { return InLobby(a); }));
  server.Terminate();
  ASSERT_TRUE(Until([&] { return !Service(a).IsConnected(); }));
  Seconds(0.1);
  EXPECT_FALSE(Lobby(a).isMatchmaking);
  EXPECT_FALSE(Shown(a, "Lobby"));
  EXPECT_FALSE(Lobby(a).multiplayerButtons[0]->interactable);
  EXPECT_TRUE(Lobby(a).offlineButtons[0]->interactable);
}

TEST_F(LobbyTest, InviteFriendsSharesTheGameWithTheStoreLink) {
  App& a = Phone();
  Tap(a, "InviteButton");
  // The fixture's sheet only records what is shared. From the home screen the text names no room,
  // unlike an invitation sent from a private lobby.
  ASSERT_EQ(sheet->shared.size(), 1u);
  EXPECT_EQ(sheet->shared[0].subject, "COIL RUSH: Play with me");
  EXPECT_EQ(sheet->shared[0].text, "Come and play Coil Rush with me! Click on the link below to download. \n\n"
                                   "Google Play Store: https://example.test/coilrush");
}

// The "copied" toast of an invitation covers no button that is showing: on the home screen,
// in a host's lobby with its Start, in a joiner's lobby with its Ready.
TEST_F(LobbyTest, TheInvitationToastCoversNoButton) {
  // Boxes overlap when their centres are closer than half the sum of their sizes on both axes;
  // both sides are doubled to avoid halving. Widths 100 and 60 with centres 70 apart give 140 <
  // 160, an overlap, while 80 apart gives 160 < 160, so edges that merely touch do not count.
  auto overlaps = [](const Transform& a, const Transform& b) {
    Vec3 pa = a.position(), pb = b.position();
    Vec3 sa = a.lossyScale(), sb = b.lossyScale();
    return std::abs(pa.x - pb.x) * 2 < a.size.x * sa.x + b.size.x * sb.x &&
           std::abs(pa.y - pb.y) * 2 < a.size.y * sa.y + b.size.y * sb.y;
  };
  auto coveredButtons = [&](App& app) {
    std::vector<std::string> covered;
    GameObject* toast = app.world().FindObject("Toast");
    // A missing toast returns a marker instead of an empty list, otherwise the test would pass
    // with nothing on screen to measure.
    if (!toast) return std::vector<std::string>{"<no toast>"};
    for (Button* button : app.world().FindObjectsOfType<Button>()) {
      if (overlaps(toast->transform(), button->transform())) covered.push_back(button->gameObject().name());
    }
    return covered;
  };
  // Replaces the recording sheet of the fixture, which shows no toast, with the one that does. The
  // callback reports success for whatever text it gets.
  auto withToastSheet = [](App& app) {
    app.Shared<Invitations>().sheet = std::make_shared<ToastShareSheet>(app, [](const std::string&) { return true; });
  };
  App& host = Phone();
  withToastSheet(host);
  Tap(host, "InviteButton");
  Seconds(0.1);
  EXPECT_EQ(coveredButtons(host), std::vector<std::string>{}) << "home";
  const std::string code = Host(host);
  App& joiner = Phone();
  withToastSheet(joiner);
  // The last argument leaves the Ready button untapped, so it is still on screen when the toast
  // appears.
  JoinByCode(joiner, code, false);
  ASSERT_TRUE(Until([&] { return Shown(joiner, "LobbyReadyButton"); }));
  Tap(joiner, "ShareButton");
  Seconds(0.1);
  EXPECT_EQ(coveredButtons(joiner), std::vector<std::string>{}) << "a joiner's lobby";
  // The host's Start shows up only after the joiner has agreed, so this tap has to come before the
  // host's lobby is measured.
  Tap(joiner, "LobbyReadyButton");
  ASSERT_TRUE(Until([&] { return Shown(host, "LobbyStartButton"); }));
  Tap(host, "ShareButton");
  Seconds(0.1);
  EXPECT_EQ(coveredButtons(host), std::vector<std::string>{}) << "a host's lobby";
}

}  // namespace
}  // namespace coil::testing
