#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/server_settings.h"

namespace coil::server {
class RoomServer;
}

namespace coil::server::web {

// coilrush-server's web side, on the room service's port: every accepted connection comes here
// first. A connection that opens with an HTTP method gets the page's files, the clock (`/time`)
// or a WebSocket phone (`/ws`); any other is a TCP phone and goes back to the room server. Runs
// on a thread of its own (Boost.Beast on Boost.Asio); WebSocket phones reach their rooms'
// I/O threads through a WebLink each.
class WebFront {
 public:
  using Log = std::function<void(std::string_view)>;

  // Throws std::runtime_error when `settings.webDir` is not a readable folder.
  WebFront(const ServerSettings& settings, RoomServer& server, Log log);
  ~WebFront();
  WebFront(const WebFront&) = delete;
  WebFront& operator=(const WebFront&) = delete;

  // Takes the room server's accepted connections and starts the thread.
  void Start();
  // Closes every web connection (WebSocket phones end with their sessions) and joins the thread;
  // waits at most a second for connections still closing.
  void Stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace coil::server::web
