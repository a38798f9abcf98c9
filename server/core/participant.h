#pragma once

#include <chrono>
#include <string_view>

#include "protocol/codec.h"

namespace coil::server {

// A connected phone as the rooms see it. The rooms never touch sockets: the transport behind this
// interface queues frames and closes connections, and a fake one records them in tests.
class Participant {
 public:
  virtual ~Participant() = default;
  // Queues a frame; with a delay, it goes out that much later (and not at all if closed by then).
  virtual void Deliver(const net::Frame& frame, std::chrono::milliseconds delay) = 0;
  // Sends Bye with the reason, then closes. Must not call back into the room service: the caller
  // has already forgotten this participant.
  virtual void Close(net::CloseCode code, std::string_view reason) = 0;
};

}  // namespace coil::server
