// Rooms spread over several I/O threads: phones accepted on one thread move to their room's, and
// a room still fills exactly and relays in one order.

#include <gtest/gtest.h>

#include <map>

#include "phones.h"
#include "platform/message_endpoint.h"

namespace coil::net::testing {
namespace {

// Judges a server with four I/O threads by what its phones report. One test has random joins race
// for too few seats, the other has every phone of three rooms call at once. Both seat the hosts
// first, send their requests in a burst, then pump until each phone has its outcome.
class IoThreadsTest : public OnlineTest {
 protected:
  // The order test sends 12 phones x 30 calls = 360 in a burst, well under this raised limit.
  IoThreadsTest() : OnlineTest({"--io-threads", "4", "--max-calls-per-second", "10000"}) {}
};

TEST_F(IoThreadsTest, RandomJoinsFromEveryThreadFillEachRoomExactly) {
  // Three rooms of four; the other nine phones, dealt over the threads, all search at once.
  std::vector<Phone*> hosts;
  for (const char* name : {"r0", "r1", "r2"}) hosts.push_back(&Host(name, 4, {{"map", int32_t{1}}}));
  std::vector<Phone*> searchers;
  // Each room of four has three seats left beside its host, so 3 x 3 = 9 of these ten get in and
  // one must be refused.
  for (int i = 0; i < 10; ++i) searchers.push_back(&ConnectedPhone());
  platform::Properties expected{{"map", int32_t{1}}};
  for (Phone* p : searchers) p->client.JoinRandomRoom(expected, 4);
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(searchers.begin(), searchers.end(), [](Phone* p) { return p->client.InRoom() || p->Got("random failed"); });
  }));
  std::map<std::string, int> seats;
  int turnedAway = 0;
  for (Phone* p : searchers) {
    if (p->client.InRoom()) {
      ++seats[p->client.CurrentRoom()->name];
    } else {
      ++turnedAway;
    }
  }
  EXPECT_EQ(turnedAway, 1);
  EXPECT_EQ(seats, (std::map<std::string, int>{{"r0", 3}, {"r1", 3}, {"r2", 3}}));
}

TEST_F(IoThreadsTest, EveryPhoneOfARoomSeesItsCallsInOneOrder) {
  constexpr int ROUNDS = 30;
  const std::vector<std::string> names = {"o0", "o1", "o2"};
  const size_t ROOMS = names.size();
  std::vector<std::vector<Phone*>> rooms(ROOMS);
  for (size_t r = 0; r < ROOMS; ++r) {
    rooms[r].push_back(&Host(names[r], 4));
    for (int i = 0; i < 3; ++i) rooms[r].push_back(&Joiner(names[r]));
  }
  std::vector<std::unique_ptr<platform::MessageEndpoint>> views;
  std::map<Phone*, std::vector<std::pair<int, int32_t>>> seen;  // (sender, number)
  for (auto& room : rooms) {
    for (Phone* p : room) {
      views.push_back(std::make_unique<platform::MessageEndpoint>(p->client, 7));
      // The handler keeps this raw pointer; it stays good when the vector grows, since only the
      // unique_ptr moves.
      auto* view = views.back().get();
      view->On("Step", [&seen, p, view](int32_t n) { seen[p].emplace_back(view->CurrentSender(), n); });
    }
  }
  for (int n = 0; n < ROUNDS; ++n) {
    for (auto& view : views) view->Rpc("Step", platform::RpcTarget::AllViaServer, int32_t{n});
    // An always-true condition gives one dispatch round and no wait, so receiving overlaps with
    // sending.
    if (n % 4 == 0) PumpUntil([] { return true; });
  }
  ASSERT_TRUE(PumpUntil([&] {
    // A phone enters the map with its first call, so the size check is needed: all_of alone holds
    // for an empty map. Each phone expects 4 x 30 = 120 calls, its own included.
    return std::all_of(seen.begin(), seen.end(), [](auto& kv) { return kv.second.size() == 4 * ROUNDS; }) && seen.size() == 4 * ROOMS;
  }));
  for (auto& room : rooms) {
    for (Phone* p : room) EXPECT_EQ(seen[p], seen[room[0]]);
  }
}

}  // namespace
}  // namespace coil::net::testing
