#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace coil::server {

// Operator settings of coilrush-server; docs/server.md lists each with its default. Every limit
// closes only the connection that breaks it.
struct ServerSettings {
  std::string address = "127.0.0.1";
  uint16_t port = 7350;  // 0 picks a free port
  // Phones must present this key. Empty means local play: no key check, and the server refuses
  // to listen on anything but a loopback address. Never logged.
  std::string appKey;
  size_t maxFrameBytes = 64 * 1024;        // payload bytes of one frame
  size_t maxQueuedBytes = 4 * 1024 * 1024;  // unsent bytes to one slow phone
  size_t maxConnections = 10000;
  size_t maxRooms = 10000;
  int maxPlayersPerRoom = 8;
  double maxCallsPerSecond = 100;  // frames from one connection, with a burst of one second's worth
  size_t maxBufferedCalls = 20000;  // per room
  size_t maxProperties = 32;        // keys of one player's or one room's custom properties
  std::chrono::milliseconds idleTimeout{30000};
  std::chrono::milliseconds joinFailDelay{250};     // reply delay after a failed join by name; doubles per failure
  std::chrono::milliseconds joinFailDelayMax{8000};
};

}  // namespace coil::server
