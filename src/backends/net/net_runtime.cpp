#include "backends/net/net_runtime.h"

#include "backends/net/io_internals.h"

namespace coil::net {

NetRuntime::NetRuntime() : impl(std::make_unique<Impl>()) {}
NetRuntime::~NetRuntime() = default;

uint64_t NetRuntime::EventCount() const {
  std::lock_guard lock(impl->signal.mutex);
  return impl->signal.count;
}

bool NetRuntime::WaitForEvents(uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(impl->signal.mutex);
  return impl->signal.changed.wait_until(lock, deadline, [&] { return impl->signal.count != seen; });
}

}  // namespace coil::net
