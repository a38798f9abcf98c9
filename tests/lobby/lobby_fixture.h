#pragma once

// Several phones on the menu over one real coilrush-server, each tapped as a player taps it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/online_phones.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "online/invitation.h"
#include "frontend/menu_manager.h"
#include "net/server_process.h"
#include "online/launcher.h"
#include "scenes/scenes.h"

namespace coil::testing {

// The share sheet as a test sees it: what was shared, and the answer given when the test says.
class FakeShareSheet : public platform::ShareSheet {
 public:
  void Open(platform::ShareRequest request, std::function<void(platform::ShareResult)> onResult) override {
    shared.push_back(std::move(request));
    pending = std::move(onResult);
  }
  void Answer() {
    if (auto answer = std::exchange(pending, {})) answer(platform::ShareResult::Unknown);
  }
  std::vector<platform::ShareRequest> shared;
  std::function<void(platform::ShareResult)> pending;
};

class LobbyTest : public ::testing::Test {
 protected:
  static constexpr double FRAME = 1.0 / 60;

  LobbyTest() = default;
  explicit LobbyTest(std::vector<std::string> serverArgs) : server(std::move(serverArgs)) {}

  net::ClientSettings Server() {
    net::ClientSettings settings;
    settings.port = server.port;
    settings.appKey = net::testing::TEST_APP_KEY;
    return settings;
  }

  // A phone on the home screen with `coins`, connected.
  App& Phone(int coins = 5000) {
    AppOptions options;
    options.seed = 100 + phones.size();
    OnlinePhone& phone = phones.Add(options);
    App& app = *phone.app;
    app.settings().SetInt(Currency::TOTAL_COINS, coins);
    app.Shared<Invitations>().sheet = sheet;
    app.Shared<Invitations>().storeLink = "https://example.test/coilrush";
    StartApp(app);
    EXPECT_TRUE(phones.SettleUntil([&] { return Lobby(app).multiplayerButtons[0]->interactable; }));
    Tap(app, "GuestButton");
    return app;
  }
  Launcher& Lobby(App& app) { return *app.Instance<Launcher>(); }
  platform::Multiplayer& Service(App& app) {
    for (OnlinePhone& p : phones.phones()) {
      if (p.app.get() == &app) return *p.client;
    }
    throw std::logic_error("not a phone of this test");
  }

  void Tap(App& app, const std::string& name) {
    ASSERT_NE(app.world().FindObject(name), nullptr) << name << " is not showing";
    app.TapObject(name);
    phones.Frame();
  }
  void Type(App& app, const std::string& name, const std::string& text) {
    app.PushInput({InputEvent::Kind::Type, {}, name, text});
    phones.Frame();
  }
  // Simulated seconds on every phone, in lockstep.
  void Seconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5); ++i) phones.Frame();
  }
  // Waits on the network (joins by name are answered after the server's delay).
  bool Until(const std::function<bool()>& done) { return phones.SettleUntil(done); }

  bool Shown(App& app, const std::string& name) { return app.world().FindObject(name) != nullptr; }
  std::string TextOf(App& app, const std::string& name) {
    GameObject* object = app.world().FindObject(name, true);
    return object ? object->GetComponent<Text>()->text : "<no " + name + ">";
  }
  int Coins(App& app) { return app.settings().GetInt(Currency::TOTAL_COINS, 0); }
  bool InLobby(App& app) { return Service(app).InRoom() && Shown(app, "Lobby"); }

  // A search from the home screen: the mode, a board, then Start.
  void Search(App& app, const std::string& mode, const std::string& board = "BoardClassicButton") {
    Tap(app, mode);
    Tap(app, board);
    Tap(app, "StartButton");
  }
  // A private room made by `app`'s host for `players`, with the bet raised `raises` times.
  std::string Host(App& app, const std::string& players = "PrivatePlayersCount4Button", int raises = 0) {
    Tap(app, "PrivateModeButton");
    Tap(app, "CreateTabButton");
    Tap(app, "CreateNextButton");
    Tap(app, players);
    for (int r = 0; r < raises; ++r) Tap(app, "PrivateAddBetButton");
    Tap(app, "PrivateStartButton");
    EXPECT_TRUE(Until([&] { return InLobby(app); }));
    return Service(app).CurrentRoom() ? Service(app).CurrentRoom()->name : "";
  }
  // A friend typing the code and starting from the power-up step; once in the lobby the friend
  // agrees to the room's stake unless `ready` is false.
  void JoinByCode(App& app, const std::string& code, bool ready = true) {
    Tap(app, "PrivateModeButton");
    Type(app, "RoomCodeInput", code);
    Tap(app, "JoinNextButton");
    if (!Shown(app, "PowerupStartButton")) return;
    Tap(app, "PowerupStartButton");
    if (!ready) return;
    if (Until([&] { return Shown(app, "LobbyReadyButton") || Shown(app, "JoinRoomErrorText"); }) &&
        Shown(app, "LobbyReadyButton")) {
      Tap(app, "LobbyReadyButton");
    }
  }

  net::testing::ServerProcess server;
  OnlinePhones phones{Server()};
  std::shared_ptr<FakeShareSheet> sheet = std::make_shared<FakeShareSheet>();
};

}  // namespace coil::testing
