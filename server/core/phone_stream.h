#pragma once

#include <functional>
#include <memory>
#include <string>

#include "protocol/codec.h"
#include "transport/framed_stream.h"

namespace coil::server {

struct IoThread;

// What a session reads its phone's frames from and writes frames to: a framed TCP stream, or a
// WebSocket phone's mailbox to the web front. Both hand over whole payloads and take whole
// frames, so the session, its limits and its deadlines are the same for either.
class PhoneStream {
 public:
  using Owner = net::FramedStream::Owner;
  using End = net::FramedStream::End;
  // Rebuilds a detached stream on the I/O thread it moves to.
  using Rebuild = std::function<std::unique_ptr<PhoneStream>(IoThread&)>;

  virtual ~PhoneStream() = default;
  // `life` keeps the owner alive while a wait of the stream is pending.
  virtual void Start(Owner& owner, std::weak_ptr<void> life) = 0;
  virtual void Send(net::Frame frame) = 0;
  virtual size_t QueuedBytes() const = 0;
  // Stops reading; queued frames still go out.
  virtual void StopReading() = 0;
  // Closes the connection; nothing more is reported. Frames already queued may still go out.
  virtual void Shut() = 0;
  virtual bool IsShut() const = 0;
  // The phone's source address; empty when unknown.
  virtual std::string RemoteAddress() const = 0;
  // Takes the connection and what is in flight off this thread; this stream is then shut
  // without closing it. Call only from a posted handler, not one of the stream's own.
  virtual Rebuild Detach() = 0;
};

}  // namespace coil::server
