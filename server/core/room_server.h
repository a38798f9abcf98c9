#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/room_directory.h"
#include "core/server_settings.h"

namespace coil::server {

class WebLink;

// coilrush-server's TCP front: accepts phones, frames bytes, enforces the transport's limits and
// feeds the room service, on its I/O threads; a web front may take the accepted connections
// and hand phones back. The game embeds it on loopback when no server
// is configured; asio stays behind the pimpl.
// The I/O threads a server with these settings runs.
int IoThreadCount(const ServerSettings& settings);

class RoomServer {
 public:
  using Log = std::function<void(std::string_view)>;

  // `directory`: the room directory shared with other nodes (settings.directory names it); none:
  // this node's own, in-process.
  RoomServer(ServerSettings settings, Log log, std::unique_ptr<RoomDirectory> directory = nullptr);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds and listens, then announces the node to a shared directory; throws std::system_error
  // when the port cannot be bound (its code tells a port in use), std::runtime_error when the
  // address is unusable or, without an app key, not a loopback address.
  void Listen();
  uint16_t Port() const;
  std::string Address() const;

  // Hands every accepted connection to `front` instead of serving it as a phone: its descriptor
  // (the front owns it now) and the I/O thread it was dealt to. Set before Run or Start.
  using Front = std::function<void(int fd, int thread)>;
  void SetFront(Front front);
  // Serves a connection the front was handed as a TCP phone after all. Safe from any thread.
  void AddPhone(int fd, int thread);
  // Serves a WebSocket phone of the front, through its link. Safe from any thread.
  void AddWebPhone(std::shared_ptr<WebLink> link, int thread);
  int ThreadCount() const;

  // Runs the I/O loop on the calling thread until Stop(), or until SIGTERM or SIGINT when
  // `stopOnSignals` (the program's main uses that).
  void Run(bool stopOnSignals);
  // Runs the I/O loop on a thread of its own; Stop() or destruction joins it.
  void Start();
  // Closes every room and connection and ends the loop. Safe from any thread once Run or Start
  // has begun (before that, from the constructing thread); idempotent.
  void Stop();

  struct Impl;  // opaque; public only so the transport's session type can name it

 private:
  std::shared_ptr<Impl> impl;
};

}  // namespace coil::server
