// Server draws: no phone chooses a value, every member sees each draw at the same place in the
// room's order, and the seed behind them is committed to at entry and shown once they are over.
#include "draws/room_seed.h"
#include "room_service_fixture.h"

namespace coil::server::testing {
namespace {

// Adds helpers for filling a room and asking for draws. Ranges travel as one flat list of low and
// high bounds, so {0, 3, 0, 5} asks for two values, the first from 0 to 2 and the second from 0 to
// 4.
class RoomDraws : public RoomServiceTest {
 protected:
  // A room of `count` phones, the first its creator and master.
  std::vector<FakePhone*> Room(int count) {
    // The pointers stay valid while more phones are added, because the fixture keeps them in a
    // deque that only grows at its end.
    std::vector<FakePhone*> room;
    for (int i = 0; i < count; ++i) {
      FakePhone& p = Phone("10.0.0." + std::to_string(i + 1));
      if (i == 0) {
        Create(p, "r", 4);
      } else {
        JoinByName(p, "r");
      }
      room.push_back(&p);
    }
    return room;
  }
  void Draw(FakePhone& p, std::string method, std::vector<int32_t> ranges, std::vector<net::Value> args = {}) {
    service.Received(p, net::DrawRequest{1, std::move(method), std::move(args), std::move(ranges)});
  }
  // Turns the flat bounds of a received draw back into the pairs that draws::Values takes. The
  // test `i + 1 < size` keeps the read inside the list and also copes with an empty one.
  static std::vector<draws::Range> Ranges(const net::Drawn& d) {
    std::vector<draws::Range> out;
    for (size_t i = 0; i + 1 < d.ranges.size(); i += 2) out.push_back({d.ranges[i], d.ranges[i + 1]});
    return out;
  }
};

TEST_F(RoomDraws, EveryMemberSeesEachDrawStampedWithTheAskerInOneOrder) {
  auto room = Room(3);
  Draw(*room[1], "Roll", {0, 6}, {int32_t{1}});
  service.Received(*room[2], net::CallRequest{1, "Chat", {}, net::Recipients::All, true});
  // Eight bounds make four ranges, hence the four values expected below. Value k is checked
  // against bounds 2k and 2k + 1, the upper one excluded.
  Draw(*room[0], "InitBoard", {0, 3, 0, 5, 0, 10, 0, 10});
  for (FakePhone* p : room) {
    const auto drawn = p->All<net::Drawn>();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].sender, ActorOf(*room[1]));
    EXPECT_EQ(drawn[0].method, "Roll");
    EXPECT_EQ(drawn[0].args, (std::vector<net::Value>{int32_t{1}}));
    EXPECT_EQ(drawn[0].index, 0);
    EXPECT_EQ(drawn[1].index, 1);
    ASSERT_EQ(drawn[1].values.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_GE(drawn[1].values[k], drawn[1].ranges[2 * k]);
      EXPECT_LT(drawn[1].values[k], drawn[1].ranges[2 * k + 1]);
    }
    // Every phone is compared with the first one, so equal values here mean that the whole room
    // saw the same roll.
    EXPECT_EQ(drawn[0].values, room[0]->All<net::Drawn>()[0].values);
    // The draw and the call in the order the server handled them.
    std::vector<int> order;
    for (const auto& m : p->received) {
      if (std::holds_alternative<net::Drawn>(m)) order.push_back(0);
      if (std::holds_alternative<net::Call>(m)) order.push_back(1);
    }
    // 0 stands for a draw and 1 for a call: the roll, the chat call, then the board, just as they
    // were requested.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0}));
  }
}

// Plays the part of a phone that checks the server: it keeps the commitment from entry, waits for
// the seed, then recomputes each draw from the seed, the draw's index and its ranges.
TEST_F(RoomDraws, TheRevealedSeedMatchesTheCommitmentAndGivesEveryValue) {
  auto room = Room(2);
  // Taken before the first draw. A commitment read later would not prove that the seed was fixed
  // beforehand.
  const std::string commitment = room[1]->Last<net::RoomCommitment>()->sha256;
  EXPECT_EQ(room[0]->Last<net::RoomCommitment>()->sha256, commitment);
  for (int i = 0; i < 8; ++i) Draw(*room[i % 2], "Roll", {0, 6});  // within the flood limit
  EXPECT_FALSE(room[0]->Last<net::SeedRevealed>());
  service.Received(*room[1], net::EndDraws{});  // not the master's to end
  EXPECT_FALSE(room[0]->Last<net::SeedRevealed>());
  service.Received(*room[0], net::EndDraws{});
  for (FakePhone* p : room) {
    const auto revealed = p->Last<net::SeedRevealed>();
    ASSERT_TRUE(revealed);
    const auto seed = draws::SeedFromHex(revealed->seed);
    ASSERT_TRUE(seed);
    // Hashing the revealed seed must give the value noted at entry; otherwise the server could
    // have swapped seeds in between.
    EXPECT_EQ(draws::Commitment(*seed), commitment);
    for (const net::Drawn& d : p->All<net::Drawn>()) {
      // The index is an input to the rule, so a draw can be recomputed alone, without replaying
      // those before it.
      EXPECT_EQ(draws::Values(*seed, static_cast<uint64_t>(d.index), Ranges(d)), d.values) << "draw " << d.index;
    }
  }
  // No draw once the seed is out: it would be known to everyone.
  Draw(*room[1], "Roll", {0, 6});
  EXPECT_EQ(room[0]->All<net::Drawn>().size(), 8u);
  EXPECT_EQ(room[1]->Last<net::OperationFailed>()->op, net::Operation::Draw);
}

// The seed stays hidden while anyone is still in the room, even after its creator has gone, and
// the last phone to leave receives it.
TEST_F(RoomDraws, AJoinerGetsTheCommitmentAndTheDrawsSoFarAndTheLastOneOutTheSeed) {
  auto room = Room(2);
  Draw(*room[0], "Roll", {0, 6});
  FakePhone& late = Phone("10.0.0.9");
  JoinByName(late, "r");
  ASSERT_EQ(late.All<net::Drawn>().size(), 1u);
  EXPECT_EQ(late.All<net::Drawn>()[0].values, room[0]->All<net::Drawn>()[0].values);
  EXPECT_EQ(late.Last<net::RoomCommitment>()->sha256, room[0]->Last<net::RoomCommitment>()->sha256);
  service.Received(*room[0], net::Leave{});
  service.Received(*room[1], net::Leave{});
  EXPECT_FALSE(room[1]->Last<net::SeedRevealed>());
  service.Received(late, net::Leave{});
  ASSERT_TRUE(late.Last<net::SeedRevealed>());
  // LeftRoom must be the last message, so the seed arrives while the phone still counts as being
  // in the room.
  EXPECT_TRUE(std::holds_alternative<net::LeftRoom>(late.received.back()));
}

TEST_F(RoomDraws, ARoomSeedOfTheServerGivesTheSameDrawsRunAfterRun) {
  // Builds a fresh service for every run, so nothing but the fixed seed can make the two results
  // agree. With a range of a million values, a match by chance is very unlikely.
  auto firstRun = [] {
    ServerSettings settings = MakeSettings();
    settings.roomSeed = 42;
    RoomService fixed(settings, [](std::string_view) {});
    FakePhone p;
    fixed.Connected(p, "10.0.0.1");
    fixed.Received(p, net::Hello{net::PROTOCOL_VERSION, "test-key"});
    fixed.Received(p, net::CreateRoom{"r", true, true, 2, {}, {}});
    fixed.Received(p, net::DrawRequest{1, "Roll", {}, {0, 1000000}});
    return p.Last<net::Drawn>()->values;
  };
  EXPECT_EQ(firstRun(), firstRun());
}

TEST(DrawRule, ValuesStayInTheirRangesAndCoverThem) {
  const draws::Seed seed = draws::SeedFromSystem();
  std::vector<int> seen(6);
  for (uint64_t n = 0; n < 600; ++n) {
    // The three ranges cover a common case, a range with a single possible value (-5, as -4 is
    // excluded), and one whose width does not fit in a signed 32-bit integer.
    const auto v = draws::Values(seed, n, {{0, 6}, {-5, -4}, {INT32_MIN, INT32_MAX}});
    ASSERT_EQ(v.size(), 3u);
    ASSERT_GE(v[0], 0);
    ASSERT_LT(v[0], 6);
    ++seen[static_cast<size_t>(v[0])];
    EXPECT_EQ(v[1], -5);
  }
  // 600 draws over six faces give about 100 each with a spread of about 9, so 50 leaves wide room
  // for chance even though the seed differs on every run.
  for (int count : seen) EXPECT_GT(count, 50);
  EXPECT_EQ(draws::SeedFromHex(draws::Hex(seed)), seed);
  EXPECT_FALSE(draws::SeedFromHex("zz"));
}

}  // namespace
}  // namespace coil::server::testing
