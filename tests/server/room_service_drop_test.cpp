// Phones that leave in the middle of a handler: too slow to read, closed by the master, silent
// at the handshake. Nobody else may lose or see twice a call because of them.

#include <gtest/gtest.h>

#include "room_service_fixture.h"

namespace coil::server {
namespace {

using namespace std::chrono_literals;
using testing::FakePhone;
using testing::RoomServiceTest;

// The number is the call's only argument, which lets CallsOf recognise each call later and show a
// lost, doubled or reordered one.
net::CallRequest Numbered(int32_t n, net::Recipients to = net::Recipients::All, bool buffered = false) {
  return net::CallRequest{7, "Move", {n}, to, buffered};
}

// The numbers of the calls a phone got, with their senders, in arrival order.
std::vector<std::pair<int32_t, int32_t>> CallsOf(const FakePhone& p) {
  // Works only for calls made by Numbered: `at(0)` throws on a call without arguments, and
  // std::get throws if the first one is not an int32_t.
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& call : p.All<net::Call>()) out.emplace_back(std::get<int32_t>(call.args.at(0)), call.sender);
  return out;
}

// The phone is the sender and a recipient of the same call, so it is found too slow while its own
// request is being handled.
TEST_F(RoomServiceTest, APhoneTooSlowToReadItsOwnCallsIsDroppedOnceTheCallIsHandled) {
  FakePhone& slow = Phone();
  Create(slow, "r", 4);
  // Leaves space for three more frames on top of those already received. The calls go to All and
  // so come back to the sender, which refuses the first frame past the third.
  slow.capacity = slow.received.size() + 3;
  for (int32_t n = 0; n < 10 && !slow.closed; ++n) {
    // One call a second stays well under the fixture's limit of ten, so the close cannot come from
    // the flood rule.
    now += 1s;
    service.Received(slow, Numbered(n, net::Recipients::All, true));
  }
  EXPECT_EQ(slow.closed, net::CloseCode::LimitExceeded);
  EXPECT_EQ(slow.reason, "too slow to read");
  // The clock has not moved since the drop, so a phone dropped for slowness gives up its seat at
  // once, and the emptied room goes with it.
  EXPECT_EQ(service.RoomCount(), 0u);
  EXPECT_EQ(service.ConnectionCount(), 0u);
  // The room and the name are free again.
  FakePhone& next = Phone();
  Create(next, "r", 4);
  EXPECT_TRUE(next.Last<net::Joined>());
}

TEST_F(RoomServiceTest, WhenASlowMemberIsDroppedTheOthersGetEveryCallOnceInOneOrder) {
  std::vector<FakePhone*> room;
  for (int i = 0; i < 4; ++i) room.push_back(&Phone());
  Create(*room[0], "r", 4);
  for (int i = 1; i < 4; ++i) JoinByName(*room[i], "r");
  FakePhone& slow = *room[2];
  // Six rounds with three senders make 18 calls. The slow phone has space for five frames, so it
  // is dropped partway through and the remaining calls run without it.
  slow.capacity = slow.received.size() + 5;

  int32_t n = 0;
  for (int round = 0; round < 6; ++round) {
    now += 1s;
    for (FakePhone* sender : {room[0], room[1], room[3]}) service.Received(*sender, Numbered(n++));
  }
  EXPECT_EQ(slow.closed, net::CloseCode::LimitExceeded);
  const auto first = CallsOf(*room[0]);
  ASSERT_EQ(first.size(), static_cast<size_t>(n));
  // Call i must sit at position i. Together with the size check above, this rules out gaps,
  // repeats and swaps in one go.
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(first[static_cast<size_t>(i)].first, i);
  // Compares senders as well as numbers, so the other two phones must agree with the first on who
  // made each call.
  EXPECT_EQ(CallsOf(*room[1]), first);
  EXPECT_EQ(CallsOf(*room[3]), first);
  for (FakePhone* p : {room[0], room[1], room[3]}) {
    ASSERT_EQ(p->All<net::PlayerLeft>().size(), 1u);
    // room[2] entered third and so is actor 3.
    EXPECT_EQ(p->Last<net::PlayerLeft>()->actor, 3);
  }
}

TEST_F(RoomServiceTest, AJoinerTooSlowForTheReplayLeavesAfterItsEntry) {
  FakePhone& host = Phone();
  Create(host, "r", 4);
  // The host is alone, so these calls to Others reach nobody now and only fill the buffer that
  // later joiners are sent.
  for (int32_t n = 0; n < 5; ++n) service.Received(host, Numbered(n, net::Recipients::Others, true));
  FakePhone& slow = Phone();
  slow.capacity = 3;  // Welcome, Joined, one replayed call
  JoinByName(slow, "r");
  EXPECT_EQ(slow.closed, net::CloseCode::LimitExceeded);
  // The joiner was given actor 2 before the replay overflowed it. The host must hear of both its
  // entry and its leaving, or it would keep a player who is gone.
  EXPECT_EQ(host.Last<net::PlayerEntered>()->player.actor, 2);
  EXPECT_EQ(host.Last<net::PlayerLeft>()->actor, 2);
  // The room keeps its buffer whole for the next joiner.
  FakePhone& next = Phone();
  JoinByName(next, "r");
  EXPECT_EQ(next.All<net::Call>().size(), 5u);
}

TEST_F(RoomServiceTest, DropsCascadeWithoutLosingTheRoomsOrder) {
  // The master closes one phone; the PlayerLeft that follows overflows another, whose own
  // PlayerLeft reaches the last one. Each goes once, and the room is left to the survivors.
  std::vector<FakePhone*> room;
  for (int i = 0; i < 4; ++i) room.push_back(&Phone());
  Create(*room[0], "r", 4);
  for (int i = 1; i < 4; ++i) JoinByName(*room[i], "r");
  // Capacity equals what has already arrived, so the very next frame is refused. That frame is the
  // PlayerLeft for actor 2.
  room[2]->capacity = room[2]->received.size();
  service.Received(*room[0], net::CloseConnection{2});
  EXPECT_EQ(room[1]->closed, net::CloseCode::ClosedByMaster);
  EXPECT_EQ(room[2]->closed, net::CloseCode::LimitExceeded);
  EXPECT_FALSE(room[3]->closed);
  std::vector<int32_t> left;
  for (const auto& m : room[3]->All<net::PlayerLeft>()) left.push_back(m.actor);
  // The survivor hears of the closed phone first and of the overflowed one second, so the second
  // departure waits its turn behind the one that caused it.
  EXPECT_EQ(left, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(service.ConnectionCount(), 2u);
  EXPECT_EQ(service.RoomCount(), 1u);
}

TEST_F(RoomServiceTest, TheWholeRoomTooSlowIsRemovedOnce) {
  std::vector<FakePhone*> room;
  for (int i = 0; i < 3; ++i) room.push_back(&Phone());
  Create(*room[0], "r", 3);
  for (int i = 1; i < 3; ++i) JoinByName(*room[i], "r");
  // Every phone will refuse its next frame, so a single call makes all three drop while it is
  // being handed out.
  for (FakePhone* p : room) p->capacity = p->received.size();
  service.Received(*room[1], Numbered(0));
  for (FakePhone* p : room) EXPECT_EQ(p->closed, net::CloseCode::LimitExceeded);
  EXPECT_EQ(service.RoomCount(), 0u);
  // The exact count matters: three members leave during one handler, and the room must not be
  // removed again for each of them.
  EXPECT_EQ(std::count(log.begin(), log.end(), "room #1 \"r\" removed: empty"), 1);
}

TEST_F(RoomServiceTest, AConnectionThatNeverSaysHelloIsClosedAtTheHandshakeDeadline) {
  ServerSettings s = MakeSettings();
  s.handshakeTimeout = 2s;
  // A second service is needed because the fixture's handshake timeout is an hour. It reads the
  // same `now`, so moving that moves its deadline too.
  RoomService shortDeadline(s, [](std::string_view) {}, [this] { return now; });
  FakePhone silent;
  FakePhone greeted;
  shortDeadline.Connected(silent, "10.0.0.1");
  shortDeadline.Connected(greeted, "10.0.0.1");
  shortDeadline.Received(greeted, net::Hello{net::PROTOCOL_VERSION, "test-key"});
  // Both phones connected at the same moment, but the one that said Hello has no part in the check
  // below: only the silent one is closed when this deadline comes.
  ASSERT_EQ(shortDeadline.NextDue(), now + 2s);
  now += 2s;
  shortDeadline.Advance();
  EXPECT_EQ(silent.closed, net::CloseCode::IdleTimeout);
  EXPECT_FALSE(greeted.closed);
  EXPECT_EQ(shortDeadline.ConnectionCount(), 1u);
  EXPECT_FALSE(shortDeadline.NextDue());
}

// Sets a small byte limit for buffered calls and raises the call rate to 1000 a second, so the
// buffer fills before the flood rule can act.
class SmallBufferTest : public RoomServiceTest {
 protected:
  SmallBufferTest() : RoomServiceTest(Small()) {}
  // Static because it runs while the base class is still being constructed, before there is an
  // object to call it on.
  static ServerSettings Small() {
    ServerSettings s = MakeSettings();
    s.maxCallsPerSecond = 1000;
    s.maxBufferedBytes = 4000;
    return s;
  }
};

TEST_F(SmallBufferTest, BufferedCallsAreBoundedInBytesAndTheRoomStaysJoinable) {
  FakePhone& host = Phone();
  FakePhone& other = Phone();
  Create(host, "r", 4);
  JoinByName(other, "r");
  const std::string big(900, 'x');
  int sent = 0;
  // Five payloads of 900 bytes already exceed the 4000 allowed, so the refusal comes by the fifth
  // call at the latest. The limit of ten only keeps a failing test from looping on.
  for (; !host.closed && sent < 10; ++sent) service.Received(host, net::CallRequest{7, "Big", {big}, net::Recipients::Others, true});
  EXPECT_EQ(host.closed, net::CloseCode::LimitExceeded);
  EXPECT_NE(host.reason.find("room call buffer full"), std::string::npos) << host.reason;
  // The refused call reached nobody; the kept ones reach a joiner whole.
  const size_t kept = other.All<net::Call>().size();
  // `sent` also counts the refused call, because the loop increments it before it sees that the
  // host is closed. The calls that were kept are therefore one fewer.
  EXPECT_EQ(kept, static_cast<size_t>(sent - 1));
  FakePhone& late = Phone();
  JoinByName(late, "r");
  EXPECT_FALSE(late.closed);
  // The host is gone by now, yet its buffered calls are still replayed: they belong to the room
  // and not to the connection that made them.
  EXPECT_EQ(late.All<net::Call>().size(), kept);
}

// A create without a name gets one from the server that starts with a reserved prefix. Phones may
// not pick such names, or they could occupy one the server is about to hand out.
TEST_F(RoomServiceTest, NamesOfTheServersOwnFormAreNotForPhones) {
  FakePhone& a = Phone();
  Create(a, "#2", 4);
  EXPECT_EQ(a.Last<net::OperationFailed>()->code, net::FailCode::InvalidRequest);
  Create(a, "", 4);
  ASSERT_TRUE(a.Last<net::Joined>());
  EXPECT_EQ(a.Last<net::Joined>()->name.front(), net::SERVER_ROOM_NAME_PREFIX);
  FakePhone& b = Phone();
  Create(b, "", 4);  // an honest create without a name never clashes
  ASSERT_TRUE(b.Last<net::Joined>());
  EXPECT_NE(b.Last<net::Joined>()->name, a.Last<net::Joined>()->name);
}

}  // namespace
}  // namespace coil::server
