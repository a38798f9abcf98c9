#pragma once

#include <string_view>

#include "protocol/codec.h"

namespace coil::server {

// A connected phone as the rooms see it. The rooms never touch sockets: the transport behind this
// interface queues frames and closes connections, and a fake one records them in tests.
//
// Re-entry contract: neither method may call back into the room service. A participant that
// cannot take a frame (too slow to read) says so by returning false; the service then drops it
// once the handler in progress has finished, never while it walks a member list.
class Participant {
 public:
  virtual ~Participant() = default;
  // Queues a frame. False when this participant is over its limit; it then takes nothing more.
  [[nodiscard]] virtual bool Deliver(const net::Frame& frame) = 0;
  // Sends Bye with the reason, then closes. The caller has already forgotten this participant.
  virtual void Close(net::CloseCode code, std::string_view reason) = 0;
};

}  // namespace coil::server
