/*
 * Starts a room server on loopback inside this process: the constructor configures it, listens and
 * starts it, and HostIfFree wraps that, turning a taken port into null while other failures still
 * throw.
 */
#include "backends/net/embedded_server.h"

#include <system_error>

#include "core/room_server.h"

namespace coil::net {

EmbeddedServer::EmbeddedServer(uint16_t port, Log log, std::string documentsPath) {
  server::ServerSettings settings;
  settings.documentsPath = std::move(documentsPath);
  settings.address = "127.0.0.1";
  settings.port = port;
  // A handful of phones at most: one I/O thread is plenty and keeps the game's process light.
  settings.ioThreads = 1;
  // Without a log, a function that does nothing takes its place, so the server gets something
  // callable.
  server = std::make_unique<server::RoomServer>(settings, log ? std::move(log) : [](std::string_view) {});
  server->Listen();
  server->Start();
}

// Defaulted here, where RoomServer is a complete type, as unique_ptr needs to delete it.
EmbeddedServer::~EmbeddedServer() = default;

std::unique_ptr<EmbeddedServer> EmbeddedServer::HostIfFree(uint16_t port, Log log, std::string documentsPath) {
  try {
    return std::make_unique<EmbeddedServer>(port, std::move(log), std::move(documentsPath));
  } catch (const std::system_error& error) {
    if (error.code() == std::errc::address_in_use) return nullptr;
    throw;
  }
}

uint16_t EmbeddedServer::Port() const { return server->Port(); }

}  // namespace coil::net
