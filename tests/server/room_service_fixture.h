/*
 * Drives a RoomService by hand, with no sockets, threads or real time. Tests connect fake phones,
 * pass requests straight to the service and read what each phone received. Time stands still
 * unless a test moves `now`, and deadlines take effect only when Advance is called afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/room_service.h"
#include "fake_phone.h"

namespace coil::server::testing {

using namespace std::chrono_literals;

// The room service on a fake clock, with phones that connect and say Hello.
class RoomServiceTest : public ::testing::Test {
 protected:
  RoomServiceTest() : RoomServiceTest(MakeSettings()) {}
  // The callbacks capture `this` and use `log` and `now`. Both are declared before `service`, so
  // they exist when it is constructed.
  explicit RoomServiceTest(ServerSettings settings)
      : service(std::move(settings), [this](std::string_view l) { log.emplace_back(l); }, [this] { return now; }) {}

  static ServerSettings MakeSettings() {
    ServerSettings s;
    s.appKey = "test-key";
    s.maxCallsPerSecond = 10;
    s.joinFailDelay = 100ms;
    s.joinFailDelayMax = 400ms;
    s.handshakeTimeout = 1h;
    return s;
  }

  FakePhone& Phone(std::string_view address = "10.0.0.1") {
    FakePhone& p = phones.emplace_back();
    service.Connected(p, address);
    service.Received(p, net::Hello{net::PROTOCOL_VERSION, "test-key"});
    return p;
  }
  // Lets the clock run until every join by name waiting now has its answer.
  void Settle() {
    // Jumps from deadline to deadline and stops at one more than a minute away, so the one-hour
    // handshake timeout is not run out by accident. std::max keeps the clock from going backwards.
    while (auto due = service.NextDue()) {
      if (*due > now + 1min) break;
      now = std::max(now, *due);
      service.Advance();
    }
  }
  void JoinByName(FakePhone& p, std::string name) {
    service.Received(p, net::JoinByName{std::move(name)});
    Settle();
  }
  void Create(FakePhone& p, std::string name, int max, net::Properties props = {}, bool visible = true) {
    service.Received(p, net::CreateRoom{std::move(name), true, visible, max, std::move(props), {"map", "bet"}});
  }
  // The phone must have joined a room already, since the optional is read without a check.
  static int32_t ActorOf(const FakePhone& p) { return p.Last<net::Joined>()->actor; }

  std::chrono::steady_clock::time_point now{};
  std::vector<std::string> log;
  RoomService service;
  std::deque<FakePhone> phones;
};

}  // namespace coil::server::testing
