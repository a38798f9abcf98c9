#pragma once

// What a connection to the server reports to the room client or the cloud database, and the
// queue that carries it there. No sockets in here: the TCP connection and the browser's
// WebSocket both report through it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <vector>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "platform/multiplayer.h"
#include "protocol/messages.h"

namespace coil::net {

// Counts events queued by every client that shares it (see NetRuntime).
struct EventSignal {
  void Notify() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  uint64_t count = 0;
};

struct ConnectionClosed {
  platform::DisconnectCause cause = platform::DisconnectCause::Exception;
  std::string reason;
};

struct ClientEvent {
  uint64_t connectionId = 0;
  std::variant<ServerMessage, ConnectionClosed> what;
};

// Hands events from the connection (an I/O thread, or the browser's event loop) to the main thread.
class EventQueue {
 public:
  // `signal` may be null. `wake`, when set, is called by the pusher after each event but a Pong (which the game
  // never hears): it ends an idle wait of the frame loop.
  explicit EventQueue(EventSignal* signal, std::function<void()> wake = {}) : signal(signal), wake(std::move(wake)) {}
  void Push(ClientEvent event) {
    const auto* message = std::get_if<ServerMessage>(&event.what);
    const bool pong = message && std::holds_alternative<Pong>(*message);
    {
      std::lock_guard lock(mutex);
      if (event.connectionId >= countFrom) {
        if (pong) ++pongs;
        if (std::holds_alternative<ConnectionClosed>(event.what)) ++closes;
      }
      if (message && std::holds_alternative<PlayerAway>(*message)) ++aways;
      events.push_back(std::move(event));
    }
    arrived.notify_all();
    // The frame loop's wake first: a waiter on the signal may look at what the wake did at once.
    if (wake && !pong) wake();
    if (signal) signal->Notify();
  }
  // Moves what is queued into `into`, emptied first. The two buffers trade places, so a
  // dispatch every frame with nothing queued allocates nothing.
  void TakeAll(std::vector<ClientEvent>& into) {
    into.clear();
    std::lock_guard lock(mutex);
    if (!events.empty()) std::swap(events, into);
  }
  bool Wait(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    return arrived.wait_until(lock, deadline, [&] { return !events.empty(); });
  }
  // Until something is queued: a thread that only answers events never wakes for nothing.
  void Wait() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return !events.empty(); });
  }
  bool Empty() const {
    std::lock_guard lock(mutex);
    return events.empty();
  }
  // Pongs and connection ends queued so far, dispatched or not, of the connections counted.
  std::pair<uint64_t, uint64_t> Arrivals() const {
    std::lock_guard lock(mutex);
    return {pongs, closes};
  }
  // Counts afresh, only connection `id` and later ones: an earlier one's late Pongs count for nothing.
  void CountFrom(uint64_t id) {
    std::lock_guard lock(mutex);
    countFrom = id;
    pongs = closes = 0;
  }
  // Notices of another member's lost connection queued so far.
  uint64_t AwayArrivals() const {
    std::lock_guard lock(mutex);
    return aways;
  }

 private:
  EventSignal* signal;  // may be null
  const std::function<void()> wake;
  mutable std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ClientEvent> events;
  uint64_t pongs = 0;
  uint64_t closes = 0;
  uint64_t aways = 0;
  uint64_t countFrom = 0;
};

}  // namespace coil::net
