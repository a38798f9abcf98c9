/*
 * Starts a server for a test and drives any number of phones against it from the test's own
 * thread. The fixture adds phones to a deque and pumps them all together until a condition holds,
 * so while one phone is waited for the others keep up with their own events. Each phone turns its
 * callbacks into short strings, which tests then look up by exact text. The helpers build on each
 * other: a phone is added, then connected, then put into a room as host or joiner.
 */
#pragma once

// Several phones in one test: room clients on one shared I/O thread, stepped together.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backends/net/room_client.h"
#include "server_process.h"

namespace coil::net::testing {

// One phone: its client and a written record of every report it got.
struct Phone : platform::MultiplayerCallbacks {
  // The client is given this object's address as callback target, so a Phone must stay where it
  // was built; emplace_back on a deque constructs it in place and never moves it.
  Phone(uint16_t port, std::shared_ptr<NetRuntime> runtime, std::string appKey = TEST_APP_KEY)
      : client(Settings(port, std::move(appKey)), std::move(runtime)), registration(client.AddCallbackTarget(*this)) {}

  static ClientSettings Settings(uint16_t port, std::string appKey) {
    ClientSettings s;
    s.port = port;
    s.appKey = std::move(appKey);
    return s;
  }

  void OnConnectedToMaster() override { Record("connected"); }
  void OnDisconnected(platform::DisconnectCause c) override {
    // Stored before the report is recorded, and None until the first disconnect.
    cause = c;
    Record("disconnected");
  }
  void OnJoinedRoom() override { Record("joined"); }
  void OnJoinRandomFailed(int code, std::string_view m) override { Failed("random failed", code, m); }
  void OnCreateRoomFailed(int code, std::string_view m) override { Failed("create failed", code, m); }
  void OnJoinRoomFailed(int code, std::string_view m) override { Failed("join failed", code, m); }
  void OnLeftRoom() override { Record("left"); }
  void OnPlayerEnteredRoom(const platform::Player& p) override { Record("entered " + std::to_string(p.actorNumber)); }
  void OnPlayerLeftRoom(const platform::Player& p) override { Record("gone " + std::to_string(p.actorNumber)); }
  void OnMasterClientSwitched(const platform::Player& p) override { Record("master " + std::to_string(p.actorNumber)); }
  // The message is dropped here, so lastMessage becomes empty and only the code tells what was
  // refused.
  void OnOperationRefused(int code, std::string_view) override { Failed("refused", code); }
  void OnPlayerConnectionLost(const platform::Player& p) override { Record("away " + std::to_string(p.actorNumber)); }
  void OnPlayerConnectionBack(const platform::Player& p) override { Record("back " + std::to_string(p.actorNumber)); }

  void Record(std::string what) { reports.push_back(std::move(what)); }
  // Keeps just the latest failure: the next one, of whatever kind, overwrites code and message.
  // The message is copied into a string, so it outlives the view passed to the callback.
  void Failed(std::string what, int code, std::string_view message = {}) {
    lastFailure = code;
    lastMessage = message;
    Record(std::move(what));
  }
  // Matches a whole report, so "entered 2" is not found in "entered 20". Reports are not cleared,
  // so an event that happened earlier still counts; a test that expects it a second time has to
  // count the entries itself.
  bool Got(const std::string& what) const { return std::find(reports.begin(), reports.end(), what) != reports.end(); }

  RoomClient client;
  // Must follow client: it is initialized from it and is destroyed before it.
  platform::CallbackRegistration registration;
  std::vector<std::string> reports;
  int lastFailure = 0;
  std::string lastMessage;
  platform::DisconnectCause cause = platform::DisconnectCause::None;
};

// Steps every phone's dispatch until the condition holds, sleeping only on the I/O thread's
// event signal; false when the deadline passes first.
inline bool PumpPhones(std::deque<Phone>& phones, NetRuntime& runtime, const std::function<bool()>& done,
                       std::chrono::seconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Read before dispatching, so an event that arrives during the dispatch or the condition makes
    // the count differ and is not slept through.
    const uint64_t seen = runtime.EventCount();
    for (Phone& p : phones) p.client.Dispatch();
    // Tested before the deadline, so even a timeout of zero gives one full round and a condition
    // met at the last moment still counts.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    runtime.WaitForEvents(seen, deadline);
  }
}

class OnlineTest : public ::testing::Test {
 protected:
  OnlineTest() = default;
  explicit OnlineTest(std::vector<std::string> serverArgs, bool readLog = true) : server(std::move(serverArgs), readLog) {}

  // Only starts connecting and does not wait. The reference stays valid while more phones are
  // added, because growing a deque at its end leaves its elements in place.
  Phone& AddPhone(std::string appKey = TEST_APP_KEY) {
    Phone& p = phones.emplace_back(server.port, runtime, std::move(appKey));
    p.client.ConnectUsingSettings();
    return p;
  }
  Phone& ConnectedPhone() {
    Phone& p = AddPhone();
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
    // timeout the test is marked failed but goes on with an unconnected phone.
    EXPECT_TRUE(PumpUntil([&] { return p.client.IsConnectedAndReady(); }));
    return p;
  }

  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(10)) {
    return PumpPhones(phones, *runtime, done, timeout);
  }

  Phone& Host(const std::string& name, int maxPlayers, platform::Properties props = {}, bool visible = true) {
    Phone& p = ConnectedPhone();
    platform::RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.isVisible = visible;
    options.customRoomProperties = std::move(props);
    // The same two keys for each host, whatever props holds; the random joins in
    // io_threads_test.cpp search by "map".
    options.customRoomPropertiesForLobby = {"map", "bet"};
    p.client.CreateRoom(name, options);
    EXPECT_TRUE(PumpUntil([&] { return p.client.InRoom(); }));
    return p;
  }
  // The room must exist already. A refused join does not end the wait, so it shows up as a failure
  // only after the full ten seconds.
  Phone& Joiner(const std::string& name) {
    Phone& p = ConnectedPhone();
    p.client.JoinRoom(name);
    EXPECT_TRUE(PumpUntil([&] { return p.client.InRoom(); }));
    return p;
  }

  // Members are destroyed in reverse order: the phones go first, then the fixture's hold on their
  // runtime, and the server last.
  ServerProcess server;
  std::shared_ptr<NetRuntime> runtime = std::make_shared<NetRuntime>();
  std::deque<Phone> phones;
};

}  // namespace coil::net::testing
