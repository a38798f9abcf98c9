// Watchers: into a room by name whatever its state, the match from its start, nothing of their
// own relayed, and no place among the players.
#include <gtest/gtest.h>

#include "room_service_fixture.h"

namespace coil::server {
namespace {

using testing::FakePhone;
using testing::RoomServiceTest;

class RoomWatchTest : public RoomServiceTest {
 protected:
  void Watch(FakePhone& p, std::string name) {
    service.Received(p, net::Watch{std::move(name)});
    Settle();
  }
  // A full, closed room of two whose match has begun: a level loaded and two buffered calls.
  void RunningRoom(FakePhone& a, FakePhone& b) {
    Create(a, "r", 2, {}, false);
    JoinByName(b, "r");
    service.Received(a, net::SetRoomOpen{false});
    service.Received(a, net::LoadLevel{1});
    service.Received(a, net::CallRequest{1, "SetPlayersId", {std::vector<int32_t>{1, 2}}, net::Recipients::All, true});
    service.Received(b, net::DrawRequest{1, "Roll", {1}, {0, 6}, {}});
  }
  static std::vector<std::string> Methods(const FakePhone& p) {
    std::vector<std::string> out;
    for (const net::ServerMessage& m : p.received) {
      if (auto* call = std::get_if<net::Call>(&m)) out.push_back(call->method);
      if (auto* drawn = std::get_if<net::Drawn>(&m)) out.push_back(drawn->method);
    }
    return out;
  }
};

TEST_F(RoomWatchTest, AWatcherOfAFullClosedRoomGetsTheMatchFromItsStartThenLive) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  RunningRoom(a, b);
  FakePhone& w = Phone();
  Watch(w, "r");
  const auto joined = w.Last<net::Joined>();
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->actor, 0);
  EXPECT_EQ(joined->level, 1);
  EXPECT_EQ(joined->players.size(), 2u);
  EXPECT_FALSE(w.Last<net::SeatToken>());  // no seat to keep
  EXPECT_EQ(w.Last<net::RoomCommitment>()->sha256, a.Last<net::RoomCommitment>()->sha256);
  EXPECT_EQ(Methods(w), (std::vector<std::string>{"SetPlayersId", "Roll"}));
  EXPECT_EQ(w.Last<net::Drawn>()->values, b.Last<net::Drawn>()->values);
  // The players are not told of it, and it is live from now on.
  EXPECT_EQ(a.All<net::PlayerEntered>().size(), 1u);  // b only
  service.Received(a, net::CallRequest{1, "ChangeTurn", {1}, net::Recipients::Others, false});
  EXPECT_EQ(Methods(w).back(), "ChangeTurn");
}

TEST_F(RoomWatchTest, WatchersAreNotCountedAndTakeNoSeatOrMasterRole) {
  FakePhone& a = Phone();
  Create(a, "r", 2);
  FakePhone& w = Phone();
  Watch(w, "r");
  FakePhone& b = Phone();
  JoinByName(b, "r");
  ASSERT_TRUE(b.Last<net::Joined>()) << "the watcher took the free seat";
  EXPECT_EQ(b.Last<net::Joined>()->players.size(), 2u);
  EXPECT_EQ(w.Last<net::PlayerEntered>()->player.actor, ActorOf(b));
  FakePhone& late = Phone();
  JoinByName(late, "r");
  EXPECT_EQ(late.Last<net::OperationFailed>()->code, net::FailCode::RoomFull);

  const std::vector<net::ClientMessage> masterOnly = {net::SetRoomOpen{false}, net::LoadLevel{1}, net::EndDraws{}};
  for (const auto& request : masterOnly) service.Received(w, request);
  EXPECT_EQ(w.All<net::OperationFailed>().size(), masterOnly.size());
  // The master leaves: the role goes to a player, never to the watcher.
  service.Received(a, net::Leave{});
  EXPECT_EQ(w.Last<net::MasterChanged>()->actor, ActorOf(b));
}

TEST_F(RoomWatchTest, AWatchersCallsAndDrawsAreRefusedAndReachNobody) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  RunningRoom(a, b);
  FakePhone& w = Phone();
  Watch(w, "r");
  const size_t before = a.received.size();
  service.Received(w, net::CallRequest{1, "Roll", {0, 5}, net::Recipients::All, true});
  service.Received(w, net::DrawRequest{1, "StartDiceCountdown", {0}, {0, 6}, {}});
  service.Received(w, net::SetPlayerProperties{{{"player_name", std::string("ghost")}}});
  const auto refused = w.All<net::OperationFailed>();
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].op, net::Operation::Call);
  EXPECT_EQ(refused[1].op, net::Operation::Draw);
  for (const auto& f : refused) EXPECT_EQ(f.code, net::FailCode::Watching);
  EXPECT_EQ(a.received.size(), before);
  EXPECT_FALSE(w.closed);
  // Nor is anything of it buffered for a later watcher.
  FakePhone& second = Phone();
  Watch(second, "r");
  EXPECT_EQ(Methods(second), (std::vector<std::string>{"SetPlayersId", "Roll"}));
}

TEST_F(RoomWatchTest, AWatcherLeavingOrDroppingIsNoticedByNoPlayer) {
  FakePhone& a = Phone();
  FakePhone& b = Phone();
  RunningRoom(a, b);
  FakePhone& w = Phone();
  Watch(w, "r");
  FakePhone& gone = Phone();
  Watch(gone, "r");
  const size_t before = a.received.size();
  service.Received(w, net::Leave{});
  EXPECT_TRUE(w.Last<net::LeftRoom>());
  service.Disconnected(gone);
  EXPECT_EQ(a.received.size(), before);
  // Out of the room, the first watcher may watch again.
  Watch(w, "r");
  EXPECT_EQ(w.All<net::Joined>().size(), 2u);
}

TEST_F(RoomWatchTest, TheLastPlayerOutTakesTheWatchersOutWithTheSeed) {
  FakePhone& a = Phone();
  Create(a, "r", 2);
  FakePhone& w = Phone();
  Watch(w, "r");
  service.Received(a, net::Leave{});
  EXPECT_TRUE(w.Last<net::SeedRevealed>());
  EXPECT_TRUE(w.Last<net::LeftRoom>());
  EXPECT_EQ(service.RoomCount(), 0u);
  service.Received(w, net::CallRequest{1, "Roll", {0}, net::Recipients::All, false});
  EXPECT_FALSE(w.closed);
}

TEST_F(RoomWatchTest, WatchingByNameIsPacedAndAMissCountsLikeAJoinsMiss) {
  FakePhone& w = Phone();
  service.Received(w, net::Watch{"0437"});
  EXPECT_FALSE(w.Last<net::OperationFailed>()) << "answered before the join delay";
  Settle();
  EXPECT_EQ(w.Last<net::OperationFailed>()->op, net::Operation::Watch);
  EXPECT_EQ(w.Last<net::OperationFailed>()->code, net::FailCode::RoomMissing);
  // The miss doubles the next wait, as for a join by name.
  const auto start = now;
  service.Received(w, net::Watch{"0438"});
  Settle();
  EXPECT_GE(now - start, 2 * MakeSettings().joinFailDelay);
  FakePhone& busy = Phone();
  service.Received(busy, net::Watch{"x"});
  service.Received(busy, net::JoinByName{"x"});
  EXPECT_EQ(busy.Last<net::OperationFailed>()->code, net::FailCode::TryLater);
}

}  // namespace
}  // namespace coil::server
