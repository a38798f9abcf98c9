#pragma once

// Internals of the room client shared by its .cpp files only; this is where asio comes in.

#include <condition_variable>
#include <deque>
#include <vector>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <asio.hpp>

#include "backends/net/client_settings.h"
#include "backends/net/net_runtime.h"
#include "platform/multiplayer.h"
#include "protocol/codec.h"
#include "transport/framed_stream.h"

namespace coil::net {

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

struct NetRuntime::Impl {
  explicit Impl(Driver driver) : work(asio::make_work_guard(io)) {
    if (driver == Driver::OwnThread) thread = std::thread([this] { io.run(); });
  }
  ~Impl() {
    work.reset();
    io.stop();
    if (thread.joinable()) thread.join();
  }
  asio::io_context io;
  StreamThread streams{io};
  asio::executor_work_guard<asio::io_context::executor_type> work;
  EventSignal signal;
  std::thread thread;
};

struct ConnectionClosed {
  platform::DisconnectCause cause = platform::DisconnectCause::Exception;
  std::string reason;
};

struct ClientEvent {
  uint64_t connectionId = 0;
  std::variant<ServerMessage, ConnectionClosed> what;
};

// Hands events from the I/O thread to the main thread.
class EventQueue {
 public:
  // `wake`, when set, is called on the I/O thread after each event but a Pong (which the game
  // never hears): it ends an idle wait of the frame loop.
  explicit EventQueue(EventSignal& signal, std::function<void()> wake = {}) : signal(signal), wake(std::move(wake)) {}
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
    signal.Notify();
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
  EventSignal& signal;
  const std::function<void()> wake;
  mutable std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ClientEvent> events;
  uint64_t pongs = 0;
  uint64_t closes = 0;
  uint64_t aways = 0;
  uint64_t countFrom = 0;
};

// One TCP connection to the server, living on the I/O thread, on the same framed stream as the
// server's sessions. Reports what it receives, and its end (once), to the queue; the room client
// ignores reports of connections it has dropped.
class Connection : public FramedStream::Owner, public std::enable_shared_from_this<Connection> {
 public:
  Connection(StreamThread& thread, std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings);
  // All three are safe from the main thread.
  void Open();
  void Send(std::vector<Frame> frames);
  void Close();

 private:
  void Connected();
  bool OnPayload(std::string_view payload) override;
  void OnStreamEnd(FramedStream::End end, std::string_view detail) override;
  void Enqueue(Frame frame);
  void Tick();
  void End(platform::DisconnectCause cause, std::string reason);

  StreamThread& thread;
  std::shared_ptr<EventQueue> queue;
  uint64_t id;
  std::string host;
  uint16_t port;
  std::string appKey;
  std::chrono::milliseconds heartbeatInterval;
  std::chrono::milliseconds serverTimeout;
  asio::ip::tcp::resolver resolver;
  FramedStream stream;
  asio::steady_timer ticker;
  FrameQueue waiting;  // frames the game sent before the connection stood
  bool connected = false;
  bool ended = false;
  std::chrono::steady_clock::time_point lastHeard;
  std::chrono::steady_clock::time_point lastSent;
  std::chrono::steady_clock::time_point lastPing;
};

}  // namespace coil::net
