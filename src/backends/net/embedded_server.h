#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace coil::server {
class RoomServer;
}

namespace coil::net {

// A coilrush-server core inside the game's own process, on loopback, with no app key (local
// play): what coilrush uses when no server is configured, so a lone player's search times out
// into a bot match as a real one would and two windows on one machine can play each other.
// It lives until destroyed; the phones of other processes that found it lose it then.
class EmbeddedServer {
 public:
  // Called on the server's own threads; must be safe from any thread.
  using Log = std::function<void(std::string_view)>;

  // Hosts on 127.0.0.1:`port` (0: a free port), keeping cloud documents in `documentsPath`
  // when one is given. Throws std::system_error when the port cannot be bound, and
  // std::runtime_error naming the file when the document store cannot be used.
  EmbeddedServer(uint16_t port, Log log, std::string documentsPath = {});
  ~EmbeddedServer();
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  // Hosts on `port` unless something already listens there (another window of the game, or a
  // coilrush-server), in which case the phone goes to that one: null.
  static std::unique_ptr<EmbeddedServer> HostIfFree(uint16_t port, Log log, std::string documentsPath = {});

  uint16_t Port() const;

 private:
  std::unique_ptr<server::RoomServer> server;
};

}  // namespace coil::net
