#pragma once

#include <memory>
#include <optional>
#include <unordered_map>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include "core/room_service.h"
#include "transport/framed_stream.h"
#include "transport/timer_wheel.h"

namespace coil::server {

class Session;

// What one I/O thread of the server owns: its loop, the rooms and sessions on it, the shared
// read scratch and flush batching of its streams, and one timer wheel for their deadlines.
struct IoThread {
  IoThread(const ServerSettings& settings, RoomService::Log log);

  // Keeps a timer on the room service's next due work (join answers, handshake deadlines).
  void WatchService();

  const ServerSettings& settings;
  RoomService::Log log;
  asio::io_context io;
  net::StreamThread streams{io};
  net::TimerWheel wheel;
  RoomService service;
  std::unordered_map<Session*, std::shared_ptr<Session>> sessions;
  asio::steady_timer serviceTimer{io};
  std::optional<std::chrono::steady_clock::time_point> serviceTimerDue;
  bool stopping = false;
};

}  // namespace coil::server
