#include "core/io_thread.h"

namespace coil::server {

namespace {

// Idle deadlines are coarse: a connection is closed within a tick of its timeout.
constexpr std::chrono::milliseconds WHEEL_TICK{50};

}  // namespace

IoThread::IoThread(const ServerSettings& settings, RoomService::Log log)
    : settings(settings), log(log), wheel(io, WHEEL_TICK), service(settings, std::move(log)) {}

void IoThread::WatchService() {
  const auto due = service.NextDue();
  if (!due || (serviceTimerDue && *serviceTimerDue <= *due)) return;
  serviceTimerDue = due;
  serviceTimer.expires_at(*due);
  serviceTimer.async_wait([this](asio::error_code ec) {
    if (ec || stopping) return;
    serviceTimerDue.reset();
    service.Advance();
    WatchService();
  });
}

}  // namespace coil::server
