/*
 * Plays private rooms through real clients on one test server: a host opens a room, its code
 * reaches the other phones as a plain string, and they join by it. The code is both the room's
 * name and a hint of the stake, so the tests check it at creation, on entry in the code panel and
 * again against the room's own bet. Joiners must agree before coins move, and after that either a
 * full room or the master's Start begins the match. Default phones hold 5000 coins, so 4900 after
 * a start means exactly one stake of 100.
 */
#include <string>
#include <vector>

#include "lobby/lobby_fixture.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "online/private.h"

namespace coil::testing {
namespace {

using PrivateRoomTest = LobbyTest;

// Looks for the text anywhere inside a line, so a code embedded in a longer message is found too.
// Only the latest 100000 lines are searched.
bool LogMentions(App& app, const std::string& text) {
  for (const std::string& line : app.log().Last(100000)) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(PrivateRoomTest, TheCodeStartsWithTheBetsIndexAndIsNeverLogged) {
  struct Case {
    std::string board;
    int raises;
    char digit;
  };
  // Classic starts at bet index 0 and each raise adds one. Cobra starts at index 1, so two raises
  // give 3.
  const std::vector<Case> cases = {{"PrivateBoardClassicButton", 0, '0'},
                                   {"PrivateBoardClassicButton", 1, '1'},
                                   {"PrivateBoardClassicButton", 2, '2'},
                                   {"PrivateBoardCobraButton", 2, '3'}};
  for (const Case& c : cases) {
    App& host = Phone();
    Tap(host, "PrivateModeButton");
    Tap(host, "CreateTabButton");
    Tap(host, "CreateNextButton");
    Tap(host, c.board);
    for (int r = 0; r < c.raises; ++r) Tap(host, "PrivateAddBetButton");
    Tap(host, "PrivateStartButton");
    ASSERT_TRUE(Until([&] { return InLobby(host); }));
    const std::string code = Service(host).CurrentRoom()->name;
    // The index digit is followed by a number of three digits, at least 100, so a zero can lead
    // the code but not the part after the index.
    ASSERT_EQ(code.size(), 4u) << code;
    EXPECT_EQ(code[0], c.digit) << c.board << " +" << c.raises;
    EXPECT_GE(std::stoi(code.substr(1)), 100);
    EXPECT_TRUE(Shown(host, "RoomCodeRow"));
    EXPECT_EQ(TextOf(host, "RoomCodeLabel"), "Room Code: " + code);
    EXPECT_TRUE(Shown(host, "PrivateHeader"));
    EXPECT_FALSE(Shown(host, "LobbyStartButton")) << "alone, the host has nothing to start";
    EXPECT_FALSE(Service(host).CurrentRoom()->isVisible);
    // Public searches in these tests time out after a scripted 5 s; a private host is still
    // waiting after twice that.
    Seconds(10);
    EXPECT_TRUE(InLobby(host)) << "a private room waits without a time limit";
    EXPECT_FALSE(LogMentions(host, code));
    // The server's own output is checked as well as the phone's log, since both handle the room by
    // its name.
    EXPECT_FALSE(server.HasLineContaining(code));
    Tap(host, "StopMatchmakingButton");
  }
}

TEST_F(PrivateRoomTest, TheCodeTellsTheCoinsAJoinerNeeds) {
  struct Case {
    int coins;
    std::string code;
    std::string error;  // empty: passes to the power-up step
  };
  // The first two rows sit on either side of one limit: index 3 asks for 1500, so 1499 is refused
  // and 1500 passes.
  const std::vector<Case> cases = {
      {1499, "3123", "Minimum 1500 coins required to join this private game"},
      {1500, "3123", ""},
      {99, "0437", "Minimum 100 coins required to join this private game"},
      {0, "99999", ""},  // an index beyond the table asks for nothing; the join decides
      {100, "437", ""},  // 437 reads as bet index 0
  };
  for (const Case& c : cases) {
    App& joiner = Phone(c.coins);
    Tap(joiner, "PrivateModeButton");
    Type(joiner, "RoomCodeInput", c.code);
    EXPECT_EQ(TextOf(joiner, "RoomCodeText"), c.code);
    Tap(joiner, "JoinNextButton");
    // The outcomes exclude each other: either the power-up step opens, or the error appears
    // together with the way to the shop.
    EXPECT_EQ(Shown(joiner, "PowerupPopup"), c.error.empty()) << c.code;
    EXPECT_EQ(Shown(joiner, "JoinRoomErrorText"), !c.error.empty()) << c.code;
    EXPECT_EQ(Shown(joiner, "PrivateShopButton"), !c.error.empty()) << c.code;
    if (!c.error.empty()) {
      EXPECT_EQ(TextOf(joiner, "JoinRoomErrorText"), c.error);
    }
  }
}

// A joiner sees the room's board, stake and first prize in the lobby and agrees before the
// room starts; the room's own bet decides whether the coins are enough.
TEST_F(PrivateRoomTest, AJoinerSeesTheStakeAndAgreesBeforeAnythingIsCharged) {
  App& host = Phone();
  Tap(host, "PrivateModeButton");
  Tap(host, "CreateTabButton");
  Tap(host, "CreateNextButton");
  Tap(host, "PrivatePlayersCount2Button");
  Tap(host, "PrivateBoardRainforestButton");  // 500 on the Rainforest
  Tap(host, "PrivateStartButton");
  ASSERT_TRUE(Until([&] { return InLobby(host); }));
  const std::string code = Service(host).CurrentRoom()->name;
  // 900 coins cover the stake of 500 once and leave 400, so a double charge could not go
  // unnoticed.
  App& joiner = Phone(900);
  JoinByCode(joiner, code, false);
  ASSERT_TRUE(Until([&] { return InLobby(joiner) && Shown(joiner, "LobbyReadyButton"); }));
  // Longer than a bet presentation takes, so a match that started without the joiner's agreement
  // would show by now.
  Seconds(4);
  EXPECT_FALSE(Shown(joiner, "BetPanel")) << "a full room waits for the joiner's word";
  EXPECT_EQ(Coins(joiner), 900);
  EXPECT_FALSE(Shown(host, "LobbyStartButton"));
  EXPECT_TRUE(Shown(joiner, "RoomStakeRow"));
  EXPECT_EQ(TextOf(joiner, "RoomBoardText"), "Rainforest");
  EXPECT_EQ(TextOf(joiner, "RoomBetText"), "500");
  // The first prize is both players' stakes together, 2 x 500.
  EXPECT_EQ(TextOf(joiner, "RoomPrizeText"), "1000");
  EXPECT_FALSE(Shown(host, "LobbyReadyButton")) << "the host chose the stake";
  // The room is already full, so the joiner's word is the last thing missing and the presentation
  // follows without the host's Start.
  Tap(joiner, "LobbyReadyButton");
  ASSERT_TRUE(Until([&] { return Shown(joiner, "BetPanel"); }));
  EXPECT_EQ(Coins(joiner), 400);
}

// A room whose stake the code does not tell (a bet index past the table) still asks for its coins.
TEST_F(PrivateRoomTest, AJoinerShortOfTheRoomsStakeIsRefusedInTheRoom) {
  App& host = Phone();
  const std::string code = Host(host, "PrivatePlayersCount2Button", 1);  // 500 on Classic
  App& joiner = Phone(300);
  // What the code says is not checked here: the room is joined by name with too few coins.
  joiner.Shared<PrivateRoom>() = {code, false};
  // Called directly, which skips the code panel and its coin check. The amount in the refusal can
  // then only come from the room that was joined.
  joiner.Instance<Launcher>()->CreatePrivateMatch(0, 0);
  ASSERT_TRUE(Until([&] { return Shown(joiner, "JoinRoomErrorText"); }));
  EXPECT_EQ(TextOf(joiner, "JoinRoomErrorText"), "Minimum 500 coins required to join this private game");
  EXPECT_TRUE(Shown(joiner, "PrivateShopButton"));
  EXPECT_TRUE(Shown(joiner, "PrivatePopup"));
  // The refused joiner has to leave the room as well, so the host's count falls back to one and
  // the seat is free again.
  ASSERT_TRUE(Until([&] {
    return !Service(joiner).InRoom() && TextOf(host, "PlayersJoinedText") == "Players Joined: 1/2";
  }));
  Seconds(4);
  EXPECT_EQ(Coins(joiner), 300);
  EXPECT_EQ(host.world().activeSceneName(), "MainMenu");
}

// The server answers a wrong code late, as it answers every join by name; the answer still
// reaches the private popup.
TEST_F(PrivateRoomTest, ACodeWithoutItsLeadingZeroDoesNotJoin) {
  App& host = Phone();
  const std::string code = Host(host);
  // The default bet has index 0. The rest of the test depends on that leading zero, so it is
  // checked first.
  ASSERT_EQ(code[0], '0');
  App& friendPhone = Phone();
  // For example 0437 is typed as 437. It still reads as index 0 and passes the coin check, but
  // rooms are found by their exact name, so the join fails.
  JoinByCode(friendPhone, code.substr(1));
  ASSERT_TRUE(Until([&] { return Shown(friendPhone, "JoinRoomErrorText"); }));
  EXPECT_EQ(TextOf(friendPhone, "JoinRoomErrorText"), "Please enter a valid room code");
  EXPECT_TRUE(Shown(friendPhone, "PrivatePopup"));
  EXPECT_FALSE(Shown(friendPhone, "PowerupPopup"));
  // A failed join must hand the menu back: the online buttons work again and the player can
  // correct the code.
  EXPECT_TRUE(Lobby(friendPhone).multiplayerButtons[0]->interactable);
  EXPECT_FALSE(Service(friendPhone).InRoom());
  EXPECT_EQ(TextOf(host, "PlayersJoinedText"), "Players Joined: 1/4");
}

TEST_F(PrivateRoomTest, TheHostStartsWithTwoOfFourAndBothPlayTwo) {
  App& host = Phone();
  const std::string code = Host(host);
  App& friendPhone = Phone();
  JoinByCode(friendPhone, code);
  // Two of four are enough for the host to start, once the friend has joined and agreed.
  ASSERT_TRUE(Until([&] { return InLobby(friendPhone) && Shown(host, "LobbyStartButton"); }));
  EXPECT_FALSE(Shown(friendPhone, "LobbyStartButton"));
  EXPECT_EQ(TextOf(friendPhone, "RoomCodeLabel"), "Room Code: " + code);
  EXPECT_EQ(TextOf(host, "PlayersJoinedText"), "Players Joined: 2/4");
  Tap(host, "LobbyStartButton");
  Seconds(4);
  ASSERT_TRUE(Until([&] {
    return host.world().activeSceneName() == "MainScene" && friendPhone.world().activeSceneName() == "MainScene";
  }));
  for (App* phone : {&host, &friendPhone}) {
    // The match is set up for the players present, not for the four seats the room was opened
    // with.
    EXPECT_EQ(phone->Shared<LudoController>().numberOfPlayers, 2);
    EXPECT_EQ(phone->Instance<GameManager>()->DataTransferInfo.NrOfPlayers, 2);
    EXPECT_EQ(Coins(*phone), 4900);
    EXPECT_FALSE(LogMentions(*phone, code));
  }
}

// The room filling up and the host's Start both start the match: one presentation, one stake.
TEST_F(PrivateRoomTest, AFullRoomAndTheHostsStartTakeOneStake) {
  App& host = Phone();
  const std::string code = Host(host, "PrivatePlayersCount2Button");
  App& friendPhone = Phone();
  JoinByCode(friendPhone, code);
  // The full room starts on its own, so the wait may catch either the Start button or the panel
  // that follows it.
  ASSERT_TRUE(Until([&] { return Shown(host, "LobbyStartButton") || Shown(host, "BetPanel"); }));
  // The handler is called directly because the button may already be gone; the second start must
  // then change nothing. Two stakes would leave 4800.
  host.Instance<Launcher>()->OnPrivateStartButtonPressed();
  Seconds(4);
  ASSERT_TRUE(Until([&] {
    return host.world().activeSceneName() == "MainScene" && friendPhone.world().activeSceneName() == "MainScene";
  }));
  EXPECT_EQ(Coins(host), 4900);
  EXPECT_EQ(Coins(friendPhone), 4900);
}

TEST_F(PrivateRoomTest, TheNewMasterGetsTheStartButton) {
  App& host = Phone();
  const std::string code = Host(host);
  App& b = Phone();
  App& c = Phone();
  // The friends join one at a time, so that b is the longer present of the two and becomes master
  // when the host leaves.
  JoinByCode(b, code);
  ASSERT_TRUE(Until([&] { return InLobby(b); }));
  JoinByCode(c, code);
  ASSERT_TRUE(Until([&] { return InLobby(c); }));
  EXPECT_FALSE(Shown(b, "LobbyStartButton"));
  Tap(host, "StopMatchmakingButton");
  ASSERT_TRUE(Until([&] { return Service(b).IsMasterClient() && Shown(b, "LobbyStartButton"); }));
  EXPECT_FALSE(Shown(c, "LobbyStartButton"));
  // With the last friend gone the new host is alone again: nothing to start.
  Tap(c, "StopMatchmakingButton");
  ASSERT_TRUE(Until([&] { return !Shown(b, "LobbyStartButton"); }));
}

TEST_F(PrivateRoomTest, TheShareSheetKeepsTheRoomAcrossAPause) {
  App& host = Phone();
  const std::string code = Host(host);
  Tap(host, "ShareButton");
  ASSERT_EQ(sheet->shared.size(), 1u);
  EXPECT_EQ(sheet->shared[0].subject, "COIL RUSH: Join Private Game");
  EXPECT_EQ(sheet->shared[0].text, "Join private game in COIL RUSH using this ROOM CODE " + code +
                                       ". \n\n\nDOWNLOAD APP\nGoogle Play Store: https://example.test/coilrush");
  // This flag is what lets the room survive the next pause, because opening a share sheet sends
  // the game to the background.
  EXPECT_TRUE(Lobby(host).sendingInvite);
  host.PushInput({InputEvent::Kind::Pause, {}, {}, {}});
  Seconds(0.5);
  host.PushInput({InputEvent::Kind::Resume, {}, {}, {}});
  Seconds(0.1);
  EXPECT_TRUE(InLobby(host));
  // The sheet's answer ends the exception: the flag drops, and the second pause closes the room
  // and the connection as usual.
  sheet->Answer();
  EXPECT_FALSE(Lobby(host).sendingInvite);
  host.PushInput({InputEvent::Kind::Pause, {}, {}, {}});
  Seconds(0.1);
  EXPECT_FALSE(Service(host).InRoom());
  EXPECT_FALSE(Service(host).IsConnected());
}

TEST_F(PrivateRoomTest, ABetOffTheTableMakesNoRoom) {
  App& host = Phone();
  Tap(host, "PrivateModeButton");
  Tap(host, "CreateTabButton");
  Tap(host, "CreateNextButton");
  host.Instance<MenuManager>()->currentBet = 250;  // whatever put it there, no code of five characters comes of it
  Tap(host, "PrivateStartButton");
  Seconds(0.5);
  // A bet of 250 has no index in the table, so no code can be made. The attempt must end cleanly,
  // with no room, no stored room name and the online buttons usable again.
  EXPECT_FALSE(Service(host).InRoom());
  EXPECT_TRUE(host.Shared<PrivateRoom>().RoomName.empty());
  EXPECT_TRUE(Lobby(host).multiplayerButtons[0]->interactable);
}

}  // namespace
}  // namespace coil::testing
