#include "core/room_service.h"

#include <deque>
#include <gtest/gtest.h>

#include "fake_phone.h"

namespace coil::server {
namespace {

using namespace std::chrono_literals;
using testing::FakePhone;

class RoomServiceTest : public ::testing::Test {
 protected:
  RoomServiceTest() : service(MakeSettings(), [this](std::string_view l) { log.emplace_back(l); }, [this] { return now; }) {}

  static ServerSettings MakeSettings() {
    ServerSettings s;
    s.appKey = "test-key";
    s.maxCallsPerSecond = 10;
    s.joinFailDelay = 100ms;
    s.joinFailDelayMax = 400ms;
    return s;
  }

  FakePhone& Phone() {
    FakePhone& p = phones.emplace_back();
    service.Connected(p);
    service.Received(p, net::Hello{net::PROTOCOL_VERSION, "test-key"});
    return p;
  }
  void Create(FakePhone& p, std::string name, int max, net::Properties props = {}, bool visible = true) {
    service.Received(p, net::CreateRoom{std::move(name), true, visible, max, std::move(props), {"map", "bet"}});
  }
  static int32_t ActorOf(const FakePhone& p) { return p.Last<net::Joined>()->actor; }

  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> log;
  RoomService service;
  std::deque<FakePhone> phones;
};

TEST_F(RoomServiceTest, ActorsNumberFromOneAndTheLowestRemainingBecomesMaster) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  FakePhone& c = Phone();
  Create(a, "r", 4);
  service.Received(b, net::JoinByName{"r"});
  service.Received(c, net::JoinByName{"r"});
  EXPECT_EQ(ActorOf(a), 1);
  EXPECT_EQ(ActorOf(b), 2);
  EXPECT_EQ(ActorOf(c), 3);
  EXPECT_EQ(c.Last<net::Joined>()->master, 1);
  ASSERT_EQ(c.Last<net::Joined>()->players.size(), 3u);

  service.Disconnected(a);
  EXPECT_EQ(b.Last<net::PlayerLeft>()->actor, 1);
  EXPECT_EQ(c.Last<net::MasterChanged>()->actor, 2);

  // A later joiner gets a fresh number, never a freed one.
  FakePhone& d = Phone();
  service.Received(d, net::JoinByName{"r"});
  EXPECT_EQ(ActorOf(d), 4);
  EXPECT_EQ(d.Last<net::Joined>()->master, 2);
}

TEST_F(RoomServiceTest, HandedOverMasterKeepsTheRoleWhenALowerActorLeaves) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  FakePhone& c = Phone();
  Create(a, "r", 4);
  service.Received(b, net::JoinByName{"r"});
  service.Received(c, net::JoinByName{"r"});
  service.Received(a, net::SetMaster{3});
  EXPECT_EQ(b.Last<net::MasterChanged>()->actor, 3);
  const size_t seen = b.All<net::MasterChanged>().size();
  service.Received(a, net::Leave{});
  EXPECT_TRUE(a.Last<net::LeftRoom>());
  EXPECT_EQ(b.All<net::MasterChanged>().size(), seen);
}

TEST_F(RoomServiceTest, RandomJoinMatchesLobbyPropertiesSizeAndState) {
  struct Case {
    const char* what;
    int32_t maxPlayers;
    net::Properties expected;
    bool joins;
  };
  const net::Properties room{{"map", 1}, {"bet", 500}};
  const Case cases[] = {
      {"same board, bet and size", 4, room, true},
      {"any size", 0, room, true},
      {"a 2-player search", 2, room, false},
      {"another bet", 4, {{"map", 1}, {"bet", 100}}, false},
      {"another board", 4, {{"map", 2}, {"bet", 500}}, false},
      {"a key the lobby does not list", 4, {{"map", 1}, {"secret", 1}}, false},
  };
  FakePhone& host = Phone();
  Create(host, "r", 4, room);
  for (const Case& c : cases) {
    FakePhone& searcher = Phone();
    service.Received(searcher, net::JoinRandom{c.maxPlayers, c.expected});
    EXPECT_EQ(searcher.Last<net::Joined>().has_value(), c.joins) << c.what;
    if (c.joins) {
      service.Received(searcher, net::Leave{});
    } else {
      EXPECT_EQ(searcher.Last<net::OperationFailed>()->code, net::FailCode::NoMatchFound) << c.what;
    }
  }
}

TEST_F(RoomServiceTest, RandomJoinSkipsClosedInvisibleAndFullRooms) {
  FakePhone& closedHost = Phone();
  Create(closedHost, "closed", 4, {{"map", 0}});
  service.Received(closedHost, net::SetRoomOpen{false});
  FakePhone& privateHost = Phone();
  Create(privateHost, "1234", 4, {{"map", 0}}, false);
  FakePhone& fullHost = Phone();
  Create(fullHost, "full", 1, {{"map", 0}});

  FakePhone& searcher = Phone();
  service.Received(searcher, net::JoinRandom{0, {{"map", 0}}});
  EXPECT_EQ(searcher.Last<net::OperationFailed>()->code, net::FailCode::NoMatchFound);
}

TEST_F(RoomServiceTest, OnlyTheMasterClosesHandsOverKicksAndLoadsLevels) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  FakePhone& c = Phone();
  Create(a, "r", 4);
  service.Received(b, net::JoinByName{"r"});
  service.Received(c, net::JoinByName{"r"});

  const std::vector<net::ClientMessage> masterOnly = {net::SetRoomOpen{false}, net::SetMaster{2},
                                                      net::CloseConnection{3}, net::LoadLevel{1}};
  for (const auto& request : masterOnly) service.Received(b, request);
  EXPECT_EQ(b.All<net::OperationFailed>().size(), masterOnly.size());
  for (const auto& f : b.All<net::OperationFailed>()) EXPECT_EQ(f.code, net::FailCode::NotMaster);
  EXPECT_FALSE(c.closed);
  EXPECT_FALSE(c.Last<net::MasterChanged>());
  EXPECT_FALSE(c.Last<net::RoomOpenChanged>());

  service.Received(a, net::CloseConnection{3});
  EXPECT_EQ(c.closed, net::CloseCode::ClosedByMaster);
  EXPECT_EQ(b.Last<net::PlayerLeft>()->actor, 3);
  service.Received(a, net::CloseConnection{1});  // not itself
  EXPECT_EQ(a.Last<net::OperationFailed>()->code, net::FailCode::NoSuchPlayer);
}

TEST_F(RoomServiceTest, CallsAreStampedRelayedAndBufferedForLaterJoiners) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  Create(a, "r", 4);
  service.Received(b, net::JoinByName{"r"});
  service.Received(b, net::CallRequest{7, "Roll", {0, 5}, net::Recipients::All, true});
  service.Received(b, net::CallRequest{7, "Pause", {true}, net::Recipients::Others, false});
  service.Received(a, net::CallRequest{7, "Shield", {1}, net::Recipients::Others, true});

  auto methods = [](const FakePhone& p) {
    std::vector<std::string> out;
    for (const auto& call : p.All<net::Call>()) out.push_back(call.method + "@" + std::to_string(call.sender));
    return out;
  };
  EXPECT_EQ(methods(a), (std::vector<std::string>{"Roll@2", "Pause@2"}));
  EXPECT_EQ(methods(b), (std::vector<std::string>{"Roll@2", "Shield@1"}));

  FakePhone& late = Phone();
  service.Received(late, net::JoinByName{"r"});
  const auto replay = late.All<net::Call>();
  ASSERT_EQ(replay.size(), 2u);
  EXPECT_EQ(replay[0].method, "Roll");
  EXPECT_EQ(replay[0].sender, 2);
  EXPECT_EQ(replay[1].method, "Shield");
  EXPECT_EQ(replay[1].sender, 1);
}

TEST_F(RoomServiceTest, EachPlayerWritesOnlyItsOwnProperties) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  Create(a, "r", 4);
  service.Received(b, net::JoinByName{"r"});
  service.Received(b, net::SetPlayerProperties{{{"player_name", std::string("Bea")}}});
  const auto changed = a.Last<net::PlayerPropertiesChanged>();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->actor, 2);
  FakePhone& late = Phone();
  service.Received(late, net::JoinByName{"r"});
  EXPECT_EQ(std::get<std::string>(late.Last<net::Joined>()->players[1].properties.at("player_name")), "Bea");
}

TEST_F(RoomServiceTest, FailedJoinsByNameAreAnsweredEverSlower) {
  FakePhone& guesser = Phone();
  for (auto expected : {100ms, 200ms, 400ms, 400ms}) {
    service.Received(guesser, net::JoinByName{"0000"});
    EXPECT_EQ(guesser.received.back().delay, expected);
    EXPECT_EQ(guesser.Last<net::OperationFailed>()->code, net::FailCode::RoomMissing);
    // Asking again before the answer is due gets no lookup at all.
    service.Received(guesser, net::JoinByName{"0001"});
    EXPECT_EQ(guesser.Last<net::OperationFailed>()->code, net::FailCode::TryLater);
    now += expected;
    now += 1s;  // keeps the flood limit out of the way
  }
  FakePhone& host = Phone();
  Create(host, "0002", 4);
  service.Received(guesser, net::JoinByName{"0002"});
  EXPECT_TRUE(guesser.Last<net::Joined>());
}

TEST_F(RoomServiceTest, JoinByNameTellsMissingFullAndClosedApart) {
  FakePhone& host = Phone();
  Create(host, "full", 1);
  FakePhone& other = Phone();
  Create(other, "closed", 4);
  service.Received(other, net::SetRoomOpen{false});
  struct Case {
    const char* name;
    net::FailCode code;
  };
  for (const Case& c : {Case{"missing", net::FailCode::RoomMissing}, Case{"full", net::FailCode::RoomFull},
                        Case{"closed", net::FailCode::RoomClosed}}) {
    FakePhone& joiner = Phone();
    service.Received(joiner, net::JoinByName{c.name});
    EXPECT_EQ(joiner.Last<net::OperationFailed>()->code, c.code) << c.name;
  }
  FakePhone& clash = Phone();
  Create(clash, "full", 4);
  EXPECT_EQ(clash.Last<net::OperationFailed>()->code, net::FailCode::RoomNameTaken);
}

TEST_F(RoomServiceTest, RuleBreakersAreClosedWithTheirReason) {
  struct Case {
    const char* what;
    net::ClientMessage first;
    net::CloseCode code;
  };
  const Case cases[] = {
      {"wrong version", net::Hello{net::PROTOCOL_VERSION + 1, "test-key"}, net::CloseCode::UnsupportedVersion},
      {"wrong key", net::Hello{net::PROTOCOL_VERSION, "guess"}, net::CloseCode::BadAppKey},
      {"no hello", net::JoinRandom{}, net::CloseCode::HelloExpected},
  };
  FakePhone& bystander = Phone();
  Create(bystander, "r", 4);
  for (const Case& c : cases) {
    FakePhone& p = phones.emplace_back();
    service.Connected(p);
    service.Received(p, c.first);
    EXPECT_EQ(p.closed, c.code) << c.what;
  }
  FakePhone& flooder = Phone();
  service.Received(flooder, net::JoinByName{"r"});
  for (int i = 0; i < 20 && !flooder.closed; ++i) service.Received(flooder, net::CallRequest{1, "Spam", {}, net::Recipients::All, false});
  EXPECT_EQ(flooder.closed, net::CloseCode::Flood);
  EXPECT_FALSE(bystander.closed);
  EXPECT_EQ(service.ConnectionCount(), 1u);
  EXPECT_EQ(bystander.Last<net::PlayerLeft>()->actor, 2);
}

TEST_F(RoomServiceTest, JoinersLearnTheMastersLevel) {
  FakePhone& a = Phone();
  Create(a, "r", 4);
  service.Received(a, net::LoadLevel{1});
  FakePhone& b = Phone();
  service.Received(b, net::JoinByName{"r"});
  EXPECT_EQ(b.Last<net::Joined>()->level, 1);
}

TEST_F(RoomServiceTest, ShutdownClosesEveryConnectionAndRoom) {
  FakePhone& a = Phone();
  Create(a, "r", 4);
  FakePhone& idle = Phone();
  service.Shutdown();
  EXPECT_EQ(a.closed, net::CloseCode::ServerShutdown);
  EXPECT_EQ(idle.closed, net::CloseCode::ServerShutdown);
  EXPECT_EQ(service.RoomCount(), 0u);
}

}  // namespace
}  // namespace coil::server
