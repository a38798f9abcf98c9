// The room client wired into a phone's App: its events run in the frame, and every phone of a
// room follows the scene its master client loads, with calls for the new scene's endpoints held
// until the scene has built them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/online_phones.h"
#include "engine/world/component.h"
#include "online_fixture.h"
#include "platform/multiplayer_service.h"
#include "platform/message_endpoint.h"

namespace coil {
namespace {

constexpr int GREETER_VIEW = 7;

struct Heard {
  std::vector<int> values;
};

// An endpoint that exists only in the second scene.
class Greeter : public Component {
 protected:
  void Awake() override {
    endpoint_ = std::make_unique<platform::MessageEndpoint>(*MultiplayerOf(app()), GREETER_VIEW);
    endpoint_->On("Hello", [this](int32_t value) { app().Shared<Heard>().values.push_back(value); });
  }

 private:
  std::unique_ptr<platform::MessageEndpoint> endpoint_;
};

void TwoScenes(App& app) {
  app.world().scenes().Register("Lobby", 0, [](World& world) { world.CreateObject("Lobby"); });
  app.world().scenes().Register("Match", 1, [](World& world) { world.CreateObject("Greeter").AddComponent<Greeter>(); });
  app.world().LoadSceneNow("Lobby");
}

class SceneFollowTest : public ::testing::Test {
 protected:
  OnlinePhone& Phone() {
    OnlinePhone& phone = phones.Add();
    TwoScenes(*phone.app);
    phone.client->ConnectUsingSettings();
    EXPECT_TRUE(phones.SettleUntil([&] { return phone.client->IsConnectedAndReady(); }));
    return phone;
  }

  net::testing::ServerProcess server;
  OnlinePhones phones{test::TestServer(server)};
};

TEST_F(SceneFollowTest, EveryPhoneFollowsTheMastersSceneAndGetsItsHeldCalls) {
  OnlinePhone& master = Phone();
  platform::RoomOptions options;
  options.maxPlayers = 3;
  master.client->CreateRoom("follow", options);
  ASSERT_TRUE(phones.SettleUntil([&] { return master.client->InRoom(); }));
  OnlinePhone& guest = Phone();
  guest.client->JoinRoom("follow");
  ASSERT_TRUE(phones.SettleUntil([&] { return guest.client->InRoom(); }));

  // The master loads the scene and calls into it in the same frame: its own copy too waits for
  // the endpoint that the scene load builds at the end of the frame.
  master.client->LoadLevel(1);
  master.client->Rpc(GREETER_VIEW, "Hello", platform::RpcTarget::AllBufferedViaServer, {int32_t{42}});
  ASSERT_TRUE(phones.RunUntil([&] {
    return master.app->Shared<Heard>().values.size() == 1 && guest.app->Shared<Heard>().values.size() == 1;
  }, 60));
  EXPECT_EQ(master.app->world().activeSceneName(), "Match");
  EXPECT_EQ(guest.app->world().activeSceneName(), "Match");
  EXPECT_EQ(guest.app->Shared<Heard>().values, std::vector<int>{42});

  // A later joiner loads the room's scene on entry and gets the buffered call there.
  OnlinePhone& late = Phone();
  late.client->JoinRoom("follow");
  ASSERT_TRUE(phones.SettleUntil([&] { return late.app->Shared<Heard>().values.size() == 1; }));
  EXPECT_EQ(late.app->world().activeSceneName(), "Match");
  EXPECT_EQ(late.client->HeldCallCount(), 0u);
}

TEST_F(SceneFollowTest, APhoneWithoutAServiceHasNone) {
  App app;
  EXPECT_EQ(MultiplayerOf(app), nullptr);
}

}  // namespace
}  // namespace coil
