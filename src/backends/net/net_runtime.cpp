#include "backends/net/net_runtime.h"

#include "backends/net/cloud_database_client.h"
#include "backends/net/io_internals.h"
#include "backends/net/room_client.h"

namespace coil::net {

NetRuntime::NetRuntime() : impl(std::make_unique<Impl>()) {}
NetRuntime::~NetRuntime() = default;

RoomClient::RoomClient(ClientSettings settings, std::shared_ptr<NetRuntime> runtime)
    : RoomClient(std::move(settings), TcpTransport(std::move(runtime))) {}

CloudDatabaseClient::CloudDatabaseClient(ClientSettings settings, std::shared_ptr<NetRuntime> runtime)
    : CloudDatabaseClient(std::move(settings), TcpTransport(std::move(runtime))) {}

uint64_t NetRuntime::EventCount() const {
  std::lock_guard lock(impl->signal.mutex);
  return impl->signal.count;
}

bool NetRuntime::WaitForEvents(uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(impl->signal.mutex);
  return impl->signal.changed.wait_until(lock, deadline, [&] { return impl->signal.count != seen; });
}

}  // namespace coil::net
