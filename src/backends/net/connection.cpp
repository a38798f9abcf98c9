/*
 * Runs one TCP link to the server: it resolves, connects, says hello, then exchanges frames while
 * a timer drives pings and timeouts. The public calls only post work to the I/O context, whose
 * handlers alone touch the flags and the waiting frames, so neither needs a lock. What arrives is
 * decoded and pushed to the event queue under this connection's id. Once `ended` is set nothing
 * more is reported, so the queue gets at most one ConnectionClosed, and none after a local close.
 */
#include "backends/net/io_internals.h"

namespace coil::net {

using asio::ip::tcp;
using platform::DisconnectCause;
using namespace std::chrono;

Connection::Connection(StreamThread& thread, std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings)
    : thread(thread),
      queue(std::move(queue)),
      id(id),
      host(settings.host),
      port(settings.port),
      appKey(settings.appKey),
      heartbeat(settings.heartbeatInterval, settings.serverTimeout),
      resolver(thread.io),
      stream(thread, tcp::socket(thread.io), settings.maxFrameBytes),
      ticker(thread.io) {}

// Each handler holds `self`, so the object outlives whatever asio still has outstanding even when
// the room client lets go of it. It must therefore be owned by a shared_ptr.
void Connection::Open() {
  asio::post(thread.io, [self = shared_from_this()] {
    self->heartbeat.Start(steady_clock::now());
    // The timer starts before the name lookup, so a lookup or connect that hangs is timed out as
    // well.
    self->Tick();
    self->resolver.async_resolve(self->host, std::to_string(self->port),
                                 [self](asio::error_code ec, tcp::resolver::results_type results) {
                                   // Cancelling cannot take back a completion that is already
                                   // queued, so a result may still come after the end.
                                   if (self->ended) return;
                                   if (ec) {
                                     self->End(DisconnectCause::ExceptionOnConnect, ec.message());
                                     return;
                                   }
                                   asio::async_connect(self->stream.Socket(), results, [self](asio::error_code e, const tcp::endpoint&) {
                                     if (self->ended) return;
                                     if (e) {
                                       self->End(DisconnectCause::ExceptionOnConnect, e.message());
                                       return;
                                     }
                                     self->Connected();
                                   });
                                 });
  });
}

void Connection::Connected() {
  connected = true;
  stream.Start(*this, weak_from_this());
  if (ended) return;
  // Hello goes first; anything the game queued while connecting waits behind it.
  stream.Send(HelloFrame(appKey));
  // Enqueue runs on this same context and cannot slip in between, so the waiting frames keep their
  // order.
  for (; !waiting.Empty(); waiting.Pop()) stream.Send(waiting.At(0));
  heartbeat.Sent(steady_clock::now());
}

void Connection::Send(std::vector<Frame> frames) {
  asio::post(thread.io, [self = shared_from_this(), frames = std::move(frames)]() mutable {
    for (Frame& f : frames) self->Enqueue(std::move(f));
  });
}

void Connection::Close() {
  asio::post(thread.io, [self = shared_from_this()] { self->Drop(); });
}

void Connection::CloseAfterSending() {
  asio::post(thread.io, [self = shared_from_this()] {
    if (self->connected && !self->ended) {
      self->stream.Flush();
      // The end of our stream follows the frames, so the server reads them before it.
      asio::error_code ignored;
      // Only the sending half is shut, and only when the stream reports itself idle. The overload
      // with an error code keeps a socket the peer has already closed from throwing here.
      if (self->stream.Idle()) self->stream.Socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    }
    self->Drop();
  });
}

void Connection::Drop() {
  // The room client already dropped this connection: end it without reporting anything.
  ended = true;
  resolver.cancel();
  ticker.cancel();
  stream.Shut();
}

void Connection::Enqueue(Frame frame) {
  if (ended) return;
  if (!connected) {
    waiting.Push(std::move(frame));
    return;
  }
  heartbeat.Sent(steady_clock::now());
  stream.Send(std::move(frame));
}

bool Connection::OnPayload(std::string_view payload) {
  if (ended) return false;
  heartbeat.Heard(steady_clock::now());
  ServerPayload read = ReadServerPayload(payload);
  // An end takes precedence and becomes a ConnectionClosed; the message is dereferenced only when
  // there is no end.
  if (read.end) {
    End(read.end->cause, std::move(read.end->reason));
    return false;
  }
  queue->Push({id, std::move(*read.message)});
  return true;
}

// All of these ends carry the cause Exception, the one for which the room client tries to take its
// seat up again.
void Connection::OnStreamEnd(FramedStream::End end, std::string_view detail) {
  switch (end) {
    case FramedStream::End::Closed: End(DisconnectCause::Exception, "connection closed by the server"); break;
    case FramedStream::End::TooLarge: End(DisconnectCause::Exception, "oversized frame from the server"); break;
    default: End(DisconnectCause::Exception, std::string(detail)); break;
  }
}

void Connection::Tick() {
  const auto now = steady_clock::now();
  switch (heartbeat.Check(now, connected)) {
    case Heartbeat::Verdict::TimedOut:
      End(connected ? DisconnectCause::ServerTimeout : DisconnectCause::ExceptionOnConnect, "no answer from the server");
      return;
    case Heartbeat::Verdict::SendPing: Enqueue(EncodeFrame(ClientMessage{Ping{}})); break;
    case Heartbeat::Verdict::Fine: break;
  }
  // Computed after a ping has gone through Enqueue, so the next check already allows for it. The
  // timer fires once, so each Tick has to arm it again.
  ticker.expires_at(heartbeat.NextCheck(now, connected));
  ticker.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (!ec && !self->ended) self->Tick();
  });
}

// The flag is set before the stream is shut, so an end reported back during the shutdown stops at
// the check above it.
void Connection::End(DisconnectCause cause, std::string reason) {
  if (ended) return;
  ended = true;
  ticker.cancel();
  stream.Shut();
  queue->Push({id, ConnectionClosed{cause, std::move(reason)}});
}

// The lambda refers to the runtime's internals, so the returned transport also carries the shared
// pointer that keeps them alive. Moving that pointer leaves the internals where they are.
Transport TcpTransport(std::shared_ptr<NetRuntime> runtime) {
  if (!runtime) runtime = std::make_shared<NetRuntime>();
  NetRuntime::Impl& io = runtime->Internals();
  return {[&io](std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings) -> std::shared_ptr<ClientLink> {
            return std::make_shared<Connection>(io.streams, std::move(queue), id, settings);
          },
          &io.signal, std::move(runtime)};
}

}  // namespace coil::net
