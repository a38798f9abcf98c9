#include "core/io_thread.h"

#include "core/session.h"

namespace coil::server {

namespace {

// Idle deadlines are coarse: a connection is closed within a tick of its timeout.
constexpr std::chrono::milliseconds WHEEL_TICK{50};

}  // namespace

IoThread::IoThread(int index, const ServerSettings& settings, RoomService::Log log, RoomDirectory& directory,
                   std::vector<std::unique_ptr<IoThread>>& all)
    : index(index),
      settings(settings),
      log(log),
      all(all),
      wheel(io, WHEEL_TICK),
      service(settings, std::move(log), std::chrono::steady_clock::now, directory, index,
              [](Participant& p, int to, RoomService::Arrival arrival) {
                static_cast<Session&>(p).MoveTo(to, std::move(arrival));
              }) {}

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

void IoThread::Stop() {
  if (stopping) return;
  stopping = true;
  serviceTimer.cancel();
  service.Shutdown();
  work.reset();
}

}  // namespace coil::server
