// Several coilrush-server nodes sharing one room directory in a throwaway redis-server: phones
// spread over the nodes find each other, race for last seats, guess codes, and live through a
// node killed outright and Redis going away and coming back.

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "cluster/redis_link.h"
#include "phones.h"
#include "protocol/codec.h"
#include "raw_connection.h"
#include "redis_process.h"

namespace coil::net::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string FrameOf(const ClientMessage& m) { return *EncodeFrame(m); }
std::string Hello() { return FrameOf(net::Hello{PROTOCOL_VERSION, TEST_APP_KEY}); }

const platform::Properties LOBBY{{"map", 1}, {"bet", 500}};

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RedisProcess::Binary().empty()) GTEST_SKIP() << "redis-server is not installed (./build.sh installs it)";
    redis.emplace();
  }

  // A node of the cluster; rooms of a dead node leave within two seconds (a busy machine must not
  // make a live node miss its heartbeats).
  ServerProcess& AddNode(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--directory", redis->Url(), "--node-timeout-ms", "2000", "--io-threads", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return nodes.emplace_back(args);
  }
  Phone& PhoneOn(const ServerProcess& node) {
    Phone& p = phones.emplace_back(node.port, runtime);
    p.client.ConnectUsingSettings();
    EXPECT_TRUE(PumpUntil([&] { return p.client.IsConnectedAndReady(); }));
    return p;
  }
  Phone& HostOn(const ServerProcess& node, const std::string& name, int maxPlayers, bool visible = true,
                const platform::Properties& props = LOBBY) {
    Phone& p = PhoneOn(node);
    platform::RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.isVisible = visible;
    options.customRoomProperties = props;
    options.customRoomPropertiesForLobby = {"map", "bet"};
    p.client.CreateRoom(name, options);
    EXPECT_TRUE(PumpUntil([&] { return p.client.InRoom(); }));
    return p;
  }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout = 10s) {
    return PumpPhones(phones, *runtime, done, timeout);
  }
  // A command straight to Redis, to see what the cluster keeps there.
  server::redis::Reply Redis(const std::vector<std::string>& command) {
    server::redis::Reply reply;
    std::string error;
    EXPECT_EQ(link->Command(command, reply, error), server::redis::Link::Outcome::Done) << error;
    return reply;
  }
  static size_t Count(const Phone& p, const std::string& report) {
    return static_cast<size_t>(std::count(p.reports.begin(), p.reports.end(), report));
  }

  std::optional<RedisProcess> redis;
  std::deque<ServerProcess> nodes;
  std::shared_ptr<NetRuntime> runtime = std::make_shared<NetRuntime>();
  std::deque<Phone> phones;
  std::optional<server::redis::Link> link;

  void LinkToRedis() { link.emplace(server::HostPort{"127.0.0.1", redis->port}, 2000ms); }
};

TEST_F(ClusterTest, PhonesOnThreeNodesFindEachOtherByRandomMatchAndByCode) {
  for (int i = 0; i < 3; ++i) AddNode();

  // Random: the first searcher finds nothing and makes the room; the others, on every node, find it.
  Phone& first = PhoneOn(nodes[0]);
  first.client.JoinRandomRoom(LOBBY, 4);
  ASSERT_TRUE(PumpUntil([&] { return first.Got("random failed"); }));
  platform::RoomOptions options;
  options.maxPlayers = 4;
  options.customRoomProperties = LOBBY;
  options.customRoomPropertiesForLobby = {"map", "bet"};
  first.client.CreateRoom("", options);
  ASSERT_TRUE(PumpUntil([&] { return first.client.InRoom(); }));
  std::vector<Phone*> searchers;
  for (int node : {1, 2, 0}) {
    Phone& p = PhoneOn(nodes[static_cast<size_t>(node)]);
    p.client.JoinRandomRoom(LOBBY, 4);
    ASSERT_TRUE(PumpUntil([&] { return p.client.InRoom(); })) << "searcher on node " << node << ": " << ::testing::PrintToString(p.reports) << p.lastMessage;
    searchers.push_back(&p);
  }
  ASSERT_TRUE(PumpUntil([&] { return first.client.PlayerList().size() == 4; }));
  for (Phone* p : searchers) {
    EXPECT_EQ(p->client.CurrentRoom()->name, first.client.CurrentRoom()->name);
    EXPECT_EQ(p->client.PlayerList().size(), 4u);
    // The hop to the room's node is the client's own business: one connection report, no loss.
    EXPECT_EQ(Count(*p, "connected"), 1u);
    EXPECT_FALSE(p->Got("disconnected"));
  }

  // By code: a private room on the middle node, joiners from the other two.
  Phone& host = HostOn(nodes[1], "4821", 3, false);
  for (int node : {0, 2}) {
    Phone& p = PhoneOn(nodes[static_cast<size_t>(node)]);
    p.client.JoinRoom("4821");
    ASSERT_TRUE(PumpUntil([&] { return p.client.InRoom(); })) << "joiner on node " << node;
    EXPECT_EQ(p.client.CurrentRoom()->name, "4821");
  }
  EXPECT_TRUE(PumpUntil([&] { return host.Got("entered 2") && host.Got("entered 3"); }));
}

TEST_F(ClusterTest, ARandomJoinTakesTheOldestMatchingRoomOfAnyNode) {
  for (int i = 0; i < 3; ++i) AddNode();
  const platform::Properties other{{"map", 3}, {"bet", 500}};
  HostOn(nodes[2], "older-but-another-board", 4, true, other);
  HostOn(nodes[0], "oldest", 4);
  HostOn(nodes[1], "younger-here", 4);
  HostOn(nodes[2], "youngest", 4);
  for (const char* expected : {"oldest", "oldest", "oldest", "younger-here"}) {
    Phone& searcher = PhoneOn(nodes[1]);
    searcher.client.JoinRandomRoom(LOBBY, 4);
    ASSERT_TRUE(PumpUntil([&] { return searcher.client.InRoom(); }));
    EXPECT_EQ(searcher.client.CurrentRoom()->name, expected);
  }
}

TEST_F(ClusterTest, TwoNodesRacingForTheLastSeatLetOneIn) {
  for (int i = 0; i < 3; ++i) AddNode();
  struct Case {
    const char* what;
    bool byName;
  };
  const Case cases[] = {{"join by name", true}, {"random join", false}};
  int round = 0;
  for (const Case& c : cases) {
    const platform::Properties props{{"map", 2}, {"bet", 100 + round}};
    const std::string name = "race-" + std::to_string(round++);
    Phone& host = HostOn(nodes[0], name, 2, true, props);
    Phone& left = PhoneOn(nodes[1]);
    Phone& right = PhoneOn(nodes[2]);
    for (Phone* p : {&left, &right}) {
      if (c.byName) {
        p->client.JoinRoom(name);
      } else {
        p->client.JoinRandomRoom(props, 2);
      }
    }
    const std::string failed = c.byName ? "join failed" : "random failed";
    ASSERT_TRUE(PumpUntil([&] {
      return (left.client.InRoom() || left.Got(failed)) && (right.client.InRoom() || right.Got(failed));
    })) << c.what;
    EXPECT_NE(left.client.InRoom(), right.client.InRoom()) << c.what;
    const Phone& loser = left.client.InRoom() ? right : left;
    EXPECT_EQ(loser.lastFailure, static_cast<int>(c.byName ? FailCode::RoomFull : FailCode::NoMatchFound)) << c.what;
    EXPECT_TRUE(loser.client.IsConnectedAndReady()) << c.what;
    EXPECT_TRUE(PumpUntil([&] { return host.client.PlayerList().size() == 2; })) << c.what;
  }
}

TEST_F(ClusterTest, ATicketLetsOnePhoneInOnceAndAForgedOneNobody) {
  AddNode();
  AddNode();
  HostOn(nodes[0], "4455", 4, false);
  RawConnection asker(nodes[1].port);
  asker.Send(Hello() + FrameOf(JoinByName{"4455"}));
  ASSERT_TRUE(asker.WaitFor<Redirect>(10s));
  const Redirect hop = *asker.Find<Redirect>();
  EXPECT_EQ(hop.address, "127.0.0.1:" + std::to_string(nodes[0].port));
  struct Case {
    const char* what;
    std::string ticket;
    bool enters;
  };
  const Case cases[] = {
      {"the ticket, first use", hop.ticket, true},
      {"the same ticket again", hop.ticket, false},
      {"a forged tag on the room's id", hop.ticket.substr(0, hop.ticket.rfind('/') + 1) + std::string(32, '0'), false},
      {"garbage", "not-a-ticket", false},
  };
  for (const Case& c : cases) {
    RawConnection claimer(nodes[0].port);
    claimer.Send(Hello() + FrameOf(ClaimSeat{Operation::JoinByName, c.ticket}));
    if (c.enters) {
      EXPECT_TRUE(claimer.WaitFor<Joined>(10s)) << c.what;
    } else {
      ASSERT_TRUE(claimer.WaitFor<OperationFailed>(10s)) << c.what;
      EXPECT_EQ(claimer.Find<OperationFailed>()->code, FailCode::RoomMissing) << c.what;
    }
  }
}

class ClusterGuessingTest : public ClusterTest {
 protected:
  void SetUp() override {
    ClusterTest::SetUp();
    if (IsSkipped()) return;
    for (int i = 0; i < 3; ++i) AddNode({"--join-fail-delay-ms", "50", "--join-fail-delay-max-ms", "400"});
  }
};

TEST_F(ClusterGuessingTest, GuessesFromConnectionsOnEveryNodeWaitInOneLine) {
  Phone& host = HostOn(nodes[0], "4321", 4, false);
  constexpr int GUESSERS = 10;
  std::vector<std::unique_ptr<RawConnection>> guessers;
  for (int i = 0; i < GUESSERS; ++i) guessers.push_back(std::make_unique<RawConnection>(nodes[static_cast<size_t>(i % 3)].port));
  RawConnection lucky(nodes[2].port);
  // One miss first: from then on this address waits in line, on every node.
  RawConnection first(nodes[1].port);
  // The line is timed from the first miss, which a node answers a little before this test sees it.
  const auto start = Clock::now();
  first.Send(Hello() + FrameOf(JoinByName{"4000"}));
  ASSERT_TRUE(first.WaitFor<OperationFailed>(10s));
  for (int i = 0; i < GUESSERS; ++i) {
    guessers[static_cast<size_t>(i)]->Send(Hello() + FrameOf(JoinByName{"40" + std::to_string(10 + i)}));
  }
  lucky.Send(Hello() + FrameOf(JoinByName{"4321"}));
  for (auto& g : guessers) ASSERT_TRUE(g->WaitFor<OperationFailed>(10s));
  // The room is on another node: the right code is answered with the way there.
  ASSERT_TRUE(lucky.WaitFor<Redirect>(10s));
  // In line behind ten guesses of 100 ms each (50 doubled by the first miss), whichever node
  // each came in on, the right code is no faster than a wrong one.
  EXPECT_GE(Clock::now() - start, 11 * 100ms);
  EXPECT_TRUE(PumpUntil([&] { return host.client.InRoom(); }));
}

TEST_F(ClusterTest, AKilledNodesRoomsLeaveTheDirectoryAndTheOthersGoOn) {
  AddNode();
  AddNode();
  LinkToRedis();
  Phone& doomed = HostOn(nodes[0], "room-a", 4);
  Phone& survivor = HostOn(nodes[1], "room-b", 4);
  ASSERT_EQ(Redis({"HLEN", "coilrush:nodes"})[0], "2");

  nodes[0].Kill();
  ASSERT_TRUE(PumpUntil([&] { return doomed.Got("disconnected"); }));
  // Within the bound (here 2 s) the other node sweeps it out.
  ASSERT_TRUE(nodes[1].WaitForLineContaining("rooms left the directory", 10s));
  EXPECT_TRUE(nodes[1].HasLineContaining("its 1 rooms left"));
  EXPECT_EQ(Redis({"HLEN", "coilrush:nodes"})[0], "1");
  EXPECT_EQ(Redis({"HEXISTS", "coilrush:names", "room-a"})[0], "0");

  // The other node is untouched: its room is joined, and the dead room's name is free again.
  Phone& joiner = PhoneOn(nodes[1]);
  joiner.client.JoinRoom("room-b");
  ASSERT_TRUE(PumpUntil([&] { return joiner.client.InRoom() && survivor.Got("entered 2"); }));
  Phone& heir = HostOn(nodes[1], "room-a", 4);
  EXPECT_TRUE(heir.client.InRoom());
}

TEST_F(ClusterTest, ANodeStoppedCleanlyLeavesTheDirectoryBeforeItsProcessEnds) {
  AddNode();
  AddNode();
  LinkToRedis();
  HostOn(nodes[0], "room-s", 4);
  ASSERT_EQ(Redis({"HLEN", "coilrush:nodes"})[0], "2");
  // SIGTERM: the node takes itself out on its way down; nobody waits for its heartbeat to lapse.
  EXPECT_EQ(nodes[0].Terminate(), 0);
  EXPECT_EQ(Redis({"HLEN", "coilrush:nodes"})[0], "1");
  EXPECT_EQ(Redis({"HEXISTS", "coilrush:names", "room-s"})[0], "0");
}

TEST_F(ClusterTest, ANodeRestartedAtItsAddressComesBackClean) {
  AddNode();
  LinkToRedis();
  HostOn(nodes[0], "room-c", 4);
  const uint16_t port = nodes[0].port;
  nodes[0].Kill();
  // Back at once, before its old heartbeat could lapse: what its old self listed goes at start.
  ServerProcess& again = AddNode({"--port", std::to_string(port)});
  EXPECT_EQ(Redis({"HLEN", "coilrush:nodes"})[0], "1");
  EXPECT_EQ(Redis({"HEXISTS", "coilrush:names", "room-c"})[0], "0");
  HostOn(again, "room-c", 4);
}

TEST_F(ClusterTest, WhileRedisIsAwayNewRoomsAreRefusedAndTheRoomsInPlayGoOn) {
  ServerProcess& node = AddNode();
  Phone& host = HostOn(node, "room-r", 4);
  Phone& guest = PhoneOn(node);
  guest.client.JoinRoom("room-r");
  ASSERT_TRUE(PumpUntil([&] { return guest.client.InRoom(); }));

  redis->Stop();
  Phone& late = PhoneOn(node);
  for (int attempt = 0; attempt < 3; ++attempt) {
    late.client.CreateRoom("room-new", {});
    ASSERT_TRUE(PumpUntil([&] { return Count(late, "create failed") == static_cast<size_t>(attempt + 1); }));
    EXPECT_EQ(late.lastFailure, static_cast<int>(FailCode::TryLater));
    EXPECT_NE(late.lastMessage.find("room directory"), std::string::npos) << late.lastMessage;
    EXPECT_NE(late.lastMessage.find("unreachable"), std::string::npos) << late.lastMessage;
  }
  // The room in play is served as ever, its changes kept for the directory's return.
  host.client.SetRoomOpen(false);
  ASSERT_TRUE(PumpUntil([&] { return !guest.client.CurrentRoom()->isOpen; }));
  host.client.SetRoomOpen(true);
  ASSERT_TRUE(PumpUntil([&] { return guest.client.CurrentRoom()->isOpen; }));
  ASSERT_TRUE(node.WaitForLineContaining("unreachable"));  // the log comes by a path of its own
  EXPECT_EQ(node.CountLinesContaining("unreachable"), 1u);

  ASSERT_TRUE(redis->Start());
  ASSERT_TRUE(node.WaitForLineContaining("reachable again"));
  EXPECT_EQ(node.CountLinesContaining("unreachable"), 1u);
  // Listed again, with its seats as they are.
  Phone& third = PhoneOn(node);
  third.client.JoinRoom("room-r");
  ASSERT_TRUE(PumpUntil([&] { return third.client.InRoom(); }));
  EXPECT_EQ(third.client.PlayerList().size(), 3u);
  late.client.CreateRoom("room-new", {});
  EXPECT_TRUE(PumpUntil([&] { return late.client.InRoom(); }));
}

TEST_F(ClusterTest, AHungRedisCostsATimeoutOnceAndTheRoomsInPlayGoOn) {
  ServerProcess& node = AddNode();
  Phone& host = HostOn(node, "room-h", 4);
  Phone& guest = PhoneOn(node);
  guest.client.JoinRoom("room-h");
  ASSERT_TRUE(PumpUntil([&] { return guest.client.InRoom(); }));

  redis->Freeze();
  Phone& late = PhoneOn(node);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    late.client.CreateRoom("room-hung", {});
    ASSERT_TRUE(PumpUntil([&] { return Count(late, "create failed") == static_cast<size_t>(attempt); }));
    EXPECT_EQ(late.lastFailure, static_cast<int>(FailCode::TryLater));
  }
  host.client.SetRoomOpen(false);
  ASSERT_TRUE(PumpUntil([&] { return !guest.client.CurrentRoom()->isOpen; }));
  ASSERT_TRUE(node.WaitForLineContaining("unreachable"));

  redis->Thaw();
  ASSERT_TRUE(node.WaitForLineContaining("reachable again"));
  EXPECT_EQ(node.CountLinesContaining("unreachable"), 1u);
  late.client.CreateRoom("room-hung", {});
  EXPECT_TRUE(PumpUntil([&] { return late.client.InRoom(); }));
}

}  // namespace
}  // namespace coil::net::testing
