#include "backends/net/net_runtime.h"

#include "backends/net/cloud_database_client.h"
#include "backends/net/io_internals.h"
#include "backends/net/room_client.h"

namespace coil::net {


NetRuntime::NetRuntime(Driver driver) : impl(std::make_unique<Impl>(driver)) {}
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
  if (impl->thread.joinable()) {
    std::unique_lock lock(impl->signal.mutex);
    return impl->signal.changed.wait_until(lock, deadline, [&] { return impl->signal.count != seen; });
  }
  // The I/O runs here: one handler at a time, until an event has been queued. (Spinning on
  // poll() instead of sleeping in epoll was slower: it takes the core from the server's thread.)
  while (true) {
    impl->io.poll();
    if (EventCount() != seen) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    impl->io.run_one_until(deadline);
  }
}

void NetRuntime::Poll() const {
  if (!impl->thread.joinable()) impl->io.poll();
}

}  // namespace coil::net
