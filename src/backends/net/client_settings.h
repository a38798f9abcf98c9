#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace coil::net {

// How a phone reaches coilrush-server. The app fills these from the player's settings file or
// the environment (COILRUSH_SERVER, COILRUSH_APP_KEY); nothing here is a secret baked into code.
struct ClientSettings {
  std::string host = "127.0.0.1";
  uint16_t port = 7350;
  std::string appKey;  // never logged
  std::chrono::milliseconds heartbeatInterval{5000};
  // Silence from the server this long ends the connection. Well above the game's own 10-second
  // rule, so that rule always decides first.
  std::chrono::milliseconds serverTimeout{30000};
  size_t maxFrameBytes = 1024 * 1024;
  // Lockstep tools: frames go out only on RoomClient::Flush(), so that the tool decides the
  // order in which several phones' frames reach the server.
  bool holdSendsUntilFlush = false;
  // Called on the client's I/O thread whenever something arrives for the next Dispatch(), so a
  // frame loop that sleeps while nothing happens can wake (the desktop posts an SDL event).
  std::function<void()> wake;
  // Debug log lines of the client; called on the main thread only.
  std::function<void(std::string_view)> log;
};

}  // namespace coil::net
