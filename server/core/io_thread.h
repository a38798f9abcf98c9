#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/event_loop.h"
#include "core/room_directory.h"
#include "core/room_service.h"
#include "transport/flush_queue.h"
#include "transport/framed_stream.h"
#include "transport/timer_wheel.h"

namespace coil::server {

class Session;

// One I/O thread of the server and what it owns: its events, the rooms and sessions on it, the
// read scratch and flush batching of its streams, one timer wheel for their deadlines. A room
// and every phone in it live on one I/O thread, so its calls keep one order without locks; a
// phone moves to the I/O thread of the room it joins. An I/O thread is served by one runner
// thread at a time (IoRunners), and one runner may serve several while the load is light.
struct IoThread {
  IoThread(int index, const ServerSettings& settings, RoomService::Log log, RoomDirectory& directory,
           std::vector<std::unique_ptr<IoThread>>& all);

  // The runner's part: when the timers next need FireTimers(), and whether Stop() is done with
  // every connection closed.
  std::optional<std::chrono::steady_clock::time_point> Due() const;
  void FireTimers();
  bool Done() const { return stopping && sessions.empty(); }
  // Closes every room and connection of this thread; its loop then ends once they are gone.
  void Stop();
  // From any thread.
  void Post(std::function<void()> handler) { loop.Post(std::move(handler)); }

  const int index;
  const ServerSettings& settings;
  RoomService::Log log;
  std::vector<std::unique_ptr<IoThread>>& all;
  EventLoop loop;
  asio::io_context& io = loop.Queue();  // for handlers posted on this thread
  net::FlushQueue flushes{io};
  net::ReadScratch scratch;
  net::TimerWheel wheel;
  RoomService service;
  std::unordered_map<Session*, std::shared_ptr<Session>> sessions;
  bool stopping = false;
};

}  // namespace coil::server
