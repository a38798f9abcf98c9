#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include "core/room_directory.h"
#include "core/room_service.h"
#include "transport/framed_stream.h"
#include "transport/timer_wheel.h"

namespace coil::server {

class Session;

// One I/O thread of the server and what it owns: its loop, the rooms and sessions on it, the
// read scratch and flush batching of its streams, one timer wheel for their deadlines. A room
// and every phone in it live on one thread, so its calls keep one order without locks; a phone
// moves to the thread of the room it joins.
struct IoThread {
  IoThread(int index, const ServerSettings& settings, RoomService::Log log, RoomDirectory& directory,
           std::vector<std::unique_ptr<IoThread>>& all);

  // Keeps a timer on the room service's next due work (join answers, handshake deadlines).
  void WatchService();
  // Closes every room and connection of this thread; its loop then ends once they are gone.
  void Stop();

  const int index;
  const ServerSettings& settings;
  RoomService::Log log;
  std::vector<std::unique_ptr<IoThread>>& all;
  asio::io_context io{1};  // run by this thread alone
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  net::StreamThread streams{io};
  net::TimerWheel wheel;
  RoomService service;
  std::unordered_map<Session*, std::shared_ptr<Session>> sessions;
  asio::steady_timer serviceTimer{io};
  std::optional<std::chrono::steady_clock::time_point> serviceTimerDue;
  bool stopping = false;
};

}  // namespace coil::server
