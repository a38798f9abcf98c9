/*
 * Merges the two sources of deadlines on an I/O thread, the timer wheel and the room service, into
 * one time to wake at. Due gives the earlier one, and FireTimers runs whichever has passed. After
 * Stop only the wheel counts.
 */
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
      wheel(WHEEL_TICK),
      service(settings, std::move(log), std::chrono::steady_clock::now, directory, index,
              [](Participant& p, int to, RoomService::Arrival arrival) {
                // The cast holds only while every participant given to this service is a Session.
                static_cast<Session&>(p).MoveTo(to, std::move(arrival));
              }) {}

std::optional<std::chrono::steady_clock::time_point> IoThread::Due() const {
  auto due = wheel.WakeAt();
  if (stopping) return due;
  const auto serviceDue = service.NextDue();
  if (!due || (serviceDue && *serviceDue < *due)) due = serviceDue;
  return due;
}

void IoThread::FireTimers() {
  const auto now = std::chrono::steady_clock::now();
  if (const auto at = wheel.WakeAt(); at && *at <= now) wheel.Turn();
  if (stopping) return;
  if (const auto at = service.NextDue(); at && *at <= now) service.Advance();
}

void IoThread::Stop() {
  if (stopping) return;
  // Set before the shutdown, so a Stop called from within it returns at once.
  stopping = true;
  service.Shutdown();
}

}  // namespace coil::server
