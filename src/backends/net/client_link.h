#pragma once

// The transport seam of the phone's clients: one connection to coilrush-server carrying whole
// frames. The TCP connection (connection.cpp) and the browser's WebSocket (backends/web) are
// the two kinds; both speak the link protocol below, so the room client and the cloud database
// do not know which one they have.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/net/client_settings.h"
#include "backends/net/event_queue.h"
#include "protocol/codec.h"

namespace coil::net {

class ClientLink {
 public:
  virtual ~ClientLink() = default;
  // Starts connecting; Hello goes first once connected, then what Send queued meanwhile.
  virtual void Open() = 0;
  virtual void Send(std::vector<Frame> frames) = 0;
  // Ends the link without reporting anything: its owner has dropped it.
  virtual void Close() = 0;
  // The same, once what Send was given has been written, as far as the connection takes it at
  // once: a phone that leaves on purpose says so before it goes.
  virtual void CloseAfterSending() { Close(); }
};

// Makes a link that reports to `queue` under `id`. Never reports synchronously from inside the
// call, nor from inside Open() or Send().
using LinkMaker =
    std::function<std::shared_ptr<ClientLink>(std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings)>;

// How a client reaches the server: the link maker, and the signal its events count on (may be null).
struct Transport {
  LinkMaker makeLink;
  EventSignal* signal = nullptr;
  std::shared_ptr<void> keepAlive;  // whatever the links run on (the I/O thread)
};

// ---- the link protocol, the same on every transport ----

Frame HelloFrame(const std::string& appKey);

// A payload from the server: the message to queue, or why the link ends (malformed, or a Bye).
struct ServerPayload {
  std::optional<ServerMessage> message;
  std::optional<ConnectionClosed> end;
};
ServerPayload ReadServerPayload(std::string_view payload);

// A whole frame as one WebSocket message carries it: its header must announce exactly the rest,
// and no more than `maxPayloadBytes`. The payload, or nothing.
std::optional<std::string_view> PayloadOfWholeFrame(std::string_view frame, size_t maxPayloadBytes);

// Heartbeats and the server's silence. Check() tells the link what to do at `now`.
class Heartbeat {
 public:
  using Clock = std::chrono::steady_clock;
  Heartbeat(std::chrono::milliseconds interval, std::chrono::milliseconds timeout) : interval(interval), timeout(timeout) {}
  void Start(Clock::time_point now) { lastHeard = lastSent = lastPing = now; }
  void Heard(Clock::time_point now) { lastHeard = now; }
  void Sent(Clock::time_point now) { lastSent = now; }
  enum class Verdict { Fine, SendPing, TimedOut };
  Verdict Check(Clock::time_point now, bool connected);
  // When Check() should run next: when the next ping or the timeout can be due (sends and
  // answers only put both off, so waking then is never late), not on a fixed beat while all is
  // quiet. While connecting no ping goes out, so the ping's time may have passed: look again a
  // heartbeat on.
  Clock::time_point NextCheck(Clock::time_point now, bool connected) const {
    const auto pingDue = connected ? std::max(lastPing, std::min(lastSent, lastHeard)) + interval : now + interval;
    return std::min(pingDue, lastHeard + timeout);
  }

 private:
  std::chrono::milliseconds interval;
  std::chrono::milliseconds timeout;
  Clock::time_point lastHeard, lastSent, lastPing;
};

}  // namespace coil::net
