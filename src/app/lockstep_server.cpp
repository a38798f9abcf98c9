/*
 * Builds a room server from fixed settings plus the two arguments and returns it already listening
 * and started, owned by the caller.
 */
#include "app/lockstep_server.h"

#include "core/room_server.h"

namespace coil {

std::unique_ptr<server::RoomServer> HostLockstepServer(std::uint64_t roomSeed, bool acceptProposedDraws) {
  server::ServerSettings settings;
  settings.address = "127.0.0.1";
  // Port 0 lets the system pick a free one.
  settings.port = 0;
  settings.ioThreads = 1;
  settings.maxCallsPerSecond = 1e6;
  settings.joinFailDelay = std::chrono::milliseconds(0);
  settings.roomSeed = roomSeed;
  settings.acceptProposedDraws = acceptProposedDraws;
  auto hosted = std::make_unique<server::RoomServer>(settings, [](std::string_view) {});
  hosted->Listen();
  hosted->Start();
  return hosted;
}

}  // namespace coil
