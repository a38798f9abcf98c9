#include <gtest/gtest.h>

#include <atomic>

#include "phones.h"
#include "platform/message_endpoint.h"
#include "protocol/messages.h"

namespace coil::net::testing {
namespace {

using platform::DisconnectCause;
using platform::MessageEndpoint;
using platform::RpcTarget;

constexpr int MATCH_VIEW = 7;

// The calls an endpoint ran, as "method:sender:value".
struct CallLog {
  explicit CallLog(MessageEndpoint& endpoint) {
    for (const char* method : {"Step", "Shield", "Turn"}) {
      endpoint.On(method, [this, &endpoint, m = std::string(method)](int32_t value) {
        calls.push_back(m + ":" + std::to_string(endpoint.CurrentSender()) + ":" + std::to_string(value));
      });
    }
  }
  std::vector<std::string> calls;
};

class RoomClientTest : public OnlineTest {};

TEST_F(RoomClientTest, RandomMatchmakingJoinsOnlyTheSameBoardBetAndSize) {
  Host("four-players", 4, {{"map", 1}, {"bet", 500}});
  Host("two-players", 2, {{"map", 1}, {"bet", 500}});
  struct Case {
    const char* what;
    platform::Properties expected;
    int maxPlayers;
    const char* room;  // nullptr: no match
  };
  const Case cases[] = {
      {"a 2-player search never joins the 4-player room", {{"map", 1}, {"bet", 500}}, 2, "two-players"},
      {"a 4-player search", {{"map", 1}, {"bet", 500}}, 4, "four-players"},
      {"another bet", {{"map", 1}, {"bet", 100}}, 4, nullptr},
      {"another board", {{"map", 2}, {"bet", 500}}, 4, nullptr},
  };
  for (const Case& c : cases) {
    Phone& searcher = ConnectedPhone();
    searcher.client.JoinRandomRoom(c.expected, c.maxPlayers);
    ASSERT_TRUE(PumpUntil([&] { return searcher.Got("joined") || searcher.Got("random failed"); })) << c.what;
    if (c.room) {
      ASSERT_TRUE(searcher.client.CurrentRoom()) << c.what;
      EXPECT_EQ(searcher.client.CurrentRoom()->name, c.room) << c.what;
      EXPECT_EQ(std::get<int32_t>(searcher.client.CurrentRoom()->customProperties.at("bet")), 500) << c.what;
      searcher.client.LeaveRoom();
      ASSERT_TRUE(PumpUntil([&] { return searcher.Got("left") && searcher.client.IsConnectedAndReady(); }));
    } else {
      EXPECT_TRUE(searcher.Got("random failed")) << c.what;
      EXPECT_EQ(searcher.lastFailure, static_cast<int>(FailCode::NoMatchFound)) << c.what;
    }
  }
}

TEST_F(RoomClientTest, CreatingATakenNameFailsAndJoinByNameFailsForMissingFullAndClosedRooms) {
  Host("1437", 1);
  Phone& closer = Host("2437", 4);
  closer.client.SetRoomOpen(false);
  ASSERT_TRUE(PumpUntil([&] { return !closer.client.CurrentRoom()->isOpen; }));

  Phone& clash = ConnectedPhone();
  clash.client.CreateRoom("1437", {});
  ASSERT_TRUE(PumpUntil([&] { return clash.Got("create failed"); }));
  EXPECT_EQ(clash.lastFailure, static_cast<int>(FailCode::RoomNameTaken));
  EXPECT_TRUE(clash.client.IsConnectedAndReady());

  struct Case {
    const char* code;
    FailCode failure;
  };
  Phone& joiner = ConnectedPhone();
  for (const Case& c : {Case{"9999", FailCode::RoomMissing}, Case{"1437", FailCode::RoomFull},
                        Case{"2437", FailCode::RoomClosed}}) {
    joiner.reports.clear();
    joiner.client.JoinRoom(c.code);
    ASSERT_TRUE(PumpUntil([&] { return joiner.Got("join failed"); })) << c.code;
    EXPECT_EQ(joiner.lastFailure, static_cast<int>(c.failure)) << c.code;
  }
}

TEST_F(RoomClientTest, ActorsCountFromOneAndTheMasterRoleMovesOnLeaveAndHandOver) {
  Phone& a = Host("room", 4);
  Phone& b = Joiner("room");
  Phone& c = Joiner("room");
  ASSERT_TRUE(PumpUntil([&] { return a.client.PlayerList().size() == 3 && b.client.PlayerList().size() == 3; }));
  EXPECT_EQ(a.client.LocalPlayer().actorNumber, 1);
  EXPECT_EQ(b.client.LocalPlayer().actorNumber, 2);
  EXPECT_EQ(c.client.LocalPlayer().actorNumber, 3);
  std::vector<int> order;
  for (const auto& p : b.client.PlayerList()) order.push_back(p.actorNumber);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(a.client.IsMasterClient());

  a.client.LeaveRoom();
  ASSERT_TRUE(PumpUntil([&] { return b.Got("master 2") && c.Got("master 2") && a.Got("left"); }));
  EXPECT_TRUE(b.client.IsMasterClient());
  EXPECT_TRUE(c.Got("gone 1"));

  b.client.SetMasterClient(3);
  ASSERT_TRUE(PumpUntil([&] { return b.Got("master 3") && c.client.IsMasterClient(); }));
}

TEST_F(RoomClientTest, OnlyTheMasterClosesAnotherPlayersConnection) {
  Phone& a = Host("room", 4);
  Phone& b = Joiner("room");
  Phone& c = Joiner("room");
  b.client.SetEnableCloseConnection(true);
  ASSERT_TRUE(b.client.CloseConnection(3));
  ASSERT_TRUE(PumpUntil([&] { return b.Got("refused"); }));
  EXPECT_EQ(b.lastFailure, static_cast<int>(FailCode::NotMaster));
  EXPECT_TRUE(c.client.InRoom());

  EXPECT_FALSE(a.client.CloseConnection(3)) << "needs closing enabled on the master's phone";
  a.client.SetEnableCloseConnection(true);
  ASSERT_TRUE(a.client.CloseConnection(3));
  ASSERT_TRUE(PumpUntil([&] { return c.Got("disconnected") && a.Got("gone 3") && b.Got("gone 3"); }));
  EXPECT_EQ(c.cause, DisconnectCause::ClosedByMaster);
}

TEST_F(RoomClientTest, RelayedCallsRunInTheSameOrderOnEveryPhone) {
  Phone& a = Host("room", 3);
  Phone& b = Joiner("room");
  Phone& c = Joiner("room");
  std::vector<std::unique_ptr<MessageEndpoint>> views;
  std::vector<std::unique_ptr<CallLog>> logs;
  for (Phone* p : {&a, &b, &c}) {
    views.push_back(std::make_unique<MessageEndpoint>(p->client, MATCH_VIEW));
    logs.push_back(std::make_unique<CallLog>(*views.back()));
  }
  constexpr int ROUNDS = 20;
  for (int i = 0; i < ROUNDS; ++i) {
    for (auto& view : views) view->Rpc("Step", RpcTarget::AllBufferedViaServer, int32_t{i});
    // Some phones step between sends, some do not: the server's order must still hold everywhere.
    if (i % 3 == 0) a.client.Dispatch();
    if (i % 2 == 0) c.client.SendAllOutgoingCommands();
  }
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(logs.begin(), logs.end(), [](auto& l) { return l->calls.size() == 3 * ROUNDS; });
  }));
  EXPECT_EQ(logs[0]->calls, logs[1]->calls);
  EXPECT_EQ(logs[0]->calls, logs[2]->calls);
}

TEST_F(RoomClientTest, ToAllBufferedRunsTheSendersCallAtOnceAndToOthersSkipsIt) {
  Phone& a = Host("room", 2);
  Phone& b = Joiner("room");
  MessageEndpoint viewA(a.client, MATCH_VIEW);
  MessageEndpoint viewB(b.client, MATCH_VIEW);
  CallLog logA(viewA);
  CallLog logB(viewB);
  a.client.Dispatch();  // endpoints take calls from the dispatch after their registration
  b.client.Dispatch();

  viewA.Rpc("Turn", RpcTarget::AllBuffered, int32_t{4});
  EXPECT_EQ(logA.calls, (std::vector<std::string>{"Turn:1:4"})) << "ran inside the send";
  viewA.Rpc("Shield", RpcTarget::OthersBuffered, int32_t{1});
  ASSERT_TRUE(PumpUntil([&] { return logB.calls.size() == 2; }));
  EXPECT_EQ(logB.calls, (std::vector<std::string>{"Turn:1:4", "Shield:1:1"}));
  EXPECT_EQ(logA.calls.size(), 1u);
}

TEST_F(RoomClientTest, ALateJoinerGetsTheBufferedCallsInOrderAndNothingElse) {
  Phone& a = Host("room", 4);
  MessageEndpoint viewA(a.client, MATCH_VIEW);
  viewA.Rpc("Step", RpcTarget::AllBufferedViaServer, int32_t{1});
  viewA.Rpc("Step", RpcTarget::AllViaServer, int32_t{2});  // not buffered
  viewA.Rpc("Shield", RpcTarget::OthersBuffered, int32_t{3});
  viewA.Rpc("Turn", RpcTarget::AllBuffered, int32_t{4});
  a.client.SendAllOutgoingCommands();

  Phone& late = Joiner("room");
  MessageEndpoint viewLate(late.client, MATCH_VIEW);
  CallLog logLate(viewLate);
  ASSERT_TRUE(PumpUntil([&] { return logLate.calls.size() == 3; }));
  EXPECT_EQ(logLate.calls, (std::vector<std::string>{"Step:1:1", "Shield:1:3", "Turn:1:4"}));
}

TEST_F(RoomClientTest, PhonesFollowTheMastersSceneAndHoldCallsUntilTheirEndpointExists) {
  Phone& a = Host("room", 4);
  Phone& b = Joiner("room");
  std::vector<int> loadsB;
  b.client.SetAutomaticallySyncScene(true);
  b.client.SetLoadSceneHook([&](int level) { loadsB.push_back(level); });
  MessageEndpoint lobbyB(b.client, 1);
  CallLog lobbyLog(lobbyB);

  a.client.LoadLevel(1);
  MessageEndpoint matchA(a.client, MATCH_VIEW);
  matchA.Rpc("Step", RpcTarget::AllBufferedViaServer, int32_t{5});
  matchA.Rpc("Turn", RpcTarget::AllBufferedViaServer, int32_t{6});
  ASSERT_TRUE(PumpUntil([&] { return b.client.HeldCallCount() == 2; }));
  EXPECT_EQ(loadsB, (std::vector<int>{1}));

  MessageEndpoint matchB(b.client, MATCH_VIEW);
  CallLog matchLog(matchB);
  EXPECT_TRUE(matchLog.calls.empty()) << "never inside the endpoint's own registration";
  b.client.Dispatch();
  EXPECT_EQ(matchLog.calls, (std::vector<std::string>{"Step:1:5", "Turn:1:6"}));

  // A phone joining later loads the master's level too, and gets the calls once its view exists.
  Phone& late = ConnectedPhone();
  std::vector<int> loadsLate;
  late.client.SetAutomaticallySyncScene(true);
  late.client.SetLoadSceneHook([&](int level) { loadsLate.push_back(level); });
  late.client.JoinRoom("room");
  ASSERT_TRUE(PumpUntil([&] { return late.client.HeldCallCount() == 2; }));
  EXPECT_EQ(loadsLate, (std::vector<int>{1}));
  EXPECT_TRUE(lobbyLog.calls.empty());
}

TEST_F(RoomClientTest, APhoneThatLosesItsConnectionAgainAndAgainGetsEveryCallItMissed) {
  Phone& a = Host("room", 2);
  Phone& b = Joiner("room");
  MessageEndpoint viewA(a.client, MATCH_VIEW);
  MessageEndpoint viewB(b.client, MATCH_VIEW);
  CallLog logB(viewB);
  // The seat's token follows Joined: once a probe is answered, the next dispatch has it.
  const uint64_t probe = b.client.SendProbe();
  ASSERT_TRUE(PumpUntil([&] { return b.client.ProbeAnswered(probe); }));
  b.client.Dispatch();
  for (int drop = 1; drop <= 3; ++drop) {
    a.reports.clear();
    b.client.SetNetworkAvailable(false);
    b.client.LoseConnection();
    ASSERT_TRUE(PumpUntil([&] { return a.Got("away 2"); })) << "drop " << drop;
    viewA.Rpc("Step", RpcTarget::OthersBuffered, int32_t{drop});
    a.client.SendAllOutgoingCommands();
    b.client.SetNetworkAvailable(true);
    ASSERT_TRUE(PumpUntil([&] { return a.Got("back 2") && logB.calls.size() == static_cast<size_t>(drop); }))
        << "drop " << drop << ": " << logB.calls.size() << " calls";
  }
  EXPECT_EQ(logB.calls, (std::vector<std::string>{"Step:1:1", "Step:1:2", "Step:1:3"}));
  EXPECT_FALSE(b.Got("away 2")) << "the notice of its own absence is not news to it";
}

TEST_F(RoomClientTest, AWrongAppKeyIsRefusedOnConnect) {
  Phone& p = AddPhone("not-the-key");
  ASSERT_TRUE(PumpUntil([&] { return p.Got("disconnected"); }));
  EXPECT_EQ(p.cause, DisconnectCause::InvalidAuthentication);
  EXPECT_FALSE(p.Got("connected"));
}

TEST_F(RoomClientTest, LeavingReportsTheRoomThenTheMasterServerAgain) {
  Phone& a = Host("room", 4);
  a.reports.clear();
  a.client.LeaveRoom();
  ASSERT_TRUE(PumpUntil([&] { return a.Got("connected"); }));
  EXPECT_EQ(a.reports, (std::vector<std::string>{"left", "connected"}));
  EXPECT_EQ(a.client.LocalPlayer().actorNumber, 0);
}

TEST_F(RoomClientTest, PlayerPropertiesReachTheRoomAndLateJoiners) {
  Phone& a = Host("room", 4);
  Phone& b = Joiner("room");
  a.client.SetLocalPlayerProperties({{"player_name", std::string("Ada")}, {"avatar_id", std::string("3")}});
  ASSERT_TRUE(PumpUntil([&] {
    const auto* p = b.client.FindPlayer(1);
    return p && p->customProperties.contains("player_name");
  }));
  Phone& late = Joiner("room");
  EXPECT_EQ(std::get<std::string>(late.client.FindPlayer(1)->customProperties.at("avatar_id")), "3");
}

TEST_F(RoomClientTest, SigtermClosesTheRoomsAndExitsCleanly) {
  Phone& a = Host("room", 4);
  Phone& b = Joiner("room");
  EXPECT_EQ(server.Terminate(), 0);
  ASSERT_TRUE(PumpUntil([&] { return a.Got("disconnected") && b.Got("disconnected"); }));
  EXPECT_EQ(a.cause, DisconnectCause::ServerShutdown);
  EXPECT_TRUE(server.HasLineContaining("closed: server shutdown"));
}

}  // namespace
}  // namespace coil::net::testing

namespace coil::net::testing {
namespace {

// The desktop window sleeps while nothing happens: the client must say when it has nothing to
// report or send, and wake the loop from its I/O thread when something arrives.
TEST_F(RoomClientTest, AnIdleClientLetsTheWindowSleepAndWakesItWhenSomethingArrives) {
  std::atomic<int> wakes{0};
  ClientSettings settings = Phone::Settings(server.port, TEST_APP_KEY);
  settings.wake = [&wakes] { ++wakes; };
  RoomClient watcher(settings, runtime);
  watcher.ConnectUsingSettings();
  ASSERT_TRUE(PumpUntil([&] {
    watcher.Dispatch();
    return watcher.IsConnectedAndReady();
  }));
  EXPECT_GT(wakes.load(), 0);
  platform::RoomOptions options;
  options.maxPlayers = 2;
  watcher.CreateRoom("idle-room", options);
  EXPECT_TRUE(watcher.HasPendingWork()) << "a request waits to be sent";
  // In, and the entry's last frame (the room's commitment to its seed) taken too.
  ASSERT_TRUE(PumpUntil([&] {
    watcher.Dispatch();
    return watcher.InRoom() && !watcher.Draws().commitment.empty();
  }));
  EXPECT_FALSE(watcher.HasPendingWork()) << "nothing arrived, nothing to send";

  const int before = wakes.load();
  Joiner("idle-room");
  ASSERT_TRUE(PumpUntil([&] { return watcher.HasPendingWork(); })) << "the newcomer's arrival waits for Dispatch";
  EXPECT_GT(wakes.load(), before);
  watcher.Dispatch();
  EXPECT_EQ(watcher.PlayerList().size(), 2u);
  EXPECT_FALSE(watcher.HasPendingWork());

  // A heartbeat's answer tells the game nothing: it does not wake the window.
  const int quiet = wakes.load();
  const uint64_t probe = watcher.SendProbe();
  ASSERT_TRUE(PumpUntil([&] { return watcher.ProbeAnswered(probe); }));
  EXPECT_EQ(wakes.load(), quiet);
}

}  // namespace
}  // namespace coil::net::testing
