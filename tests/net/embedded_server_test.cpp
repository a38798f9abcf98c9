#include "backends/net/embedded_server.h"

#include <gtest/gtest.h>

#include "phones.h"

namespace coil::net::testing {
namespace {

// Two phones of the game meet in a room of the server one of them hosts, as two windows on one
// machine do; a second host on the same port steps aside.
TEST(EmbeddedServerTest, HostsWhenFreeAndStepsAsideWhenTaken) {
  auto first = EmbeddedServer::HostIfFree(0, nullptr);
  ASSERT_TRUE(first);
  const uint16_t port = first->Port();
  EXPECT_FALSE(EmbeddedServer::HostIfFree(port, nullptr));

  auto runtime = std::make_shared<NetRuntime>();
  std::deque<Phone> phones;
  // No app key on either side: the embedded server is for local play.
  for (int i = 0; i < 2; ++i) phones.emplace_back(port, runtime, "").client.ConnectUsingSettings();
  auto pumpUntil = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      const uint64_t seen = runtime->EventCount();
      for (Phone& p : phones) p.client.Dispatch();
      if (done() || std::chrono::steady_clock::now() >= deadline) break;
      runtime->WaitForEvents(seen, deadline);
    }
    return done();
  };
  ASSERT_TRUE(pumpUntil([&] { return phones[0].client.IsConnectedAndReady() && phones[1].client.IsConnectedAndReady(); }));
  platform::RoomOptions options;
  options.maxPlayers = 2;
  phones[0].client.CreateRoom("", options);
  ASSERT_TRUE(pumpUntil([&] { return phones[0].client.InRoom(); }));
  phones[1].client.JoinRandomRoom({}, 2);
  EXPECT_TRUE(pumpUntil([&] { return phones[1].client.InRoom() && phones[0].Got("entered 2"); }));

  first.reset();
  EXPECT_TRUE(pumpUntil([&] { return phones[0].Got("disconnected") && phones[1].Got("disconnected"); }));
}

}  // namespace
}  // namespace coil::net::testing
