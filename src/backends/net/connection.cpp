#include "backends/net/io_internals.h"

namespace coil::net {

using asio::ip::tcp;
using platform::DisconnectCause;
using namespace std::chrono;

namespace {

DisconnectCause CauseOf(CloseCode code) {
  switch (code) {
    case CloseCode::BadAppKey: return DisconnectCause::InvalidAuthentication;
    case CloseCode::UnsupportedVersion: return DisconnectCause::ProtocolMismatch;
    case CloseCode::ClosedByMaster: return DisconnectCause::ClosedByMaster;
    case CloseCode::ServerShutdown: return DisconnectCause::ServerShutdown;
    default: return DisconnectCause::DisconnectByServerLogic;
  }
}

}  // namespace

Connection::Connection(StreamThread& thread, std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings)
    : thread(thread),
      queue(std::move(queue)),
      id(id),
      host(settings.host),
      port(settings.port),
      appKey(settings.appKey),
      heartbeatInterval(settings.heartbeatInterval),
      serverTimeout(settings.serverTimeout),
      resolver(thread.io),
      stream(thread, tcp::socket(thread.io), settings.maxFrameBytes),
      ticker(thread.io) {}

void Connection::Open() {
  asio::post(thread.io, [self = shared_from_this()] {
    self->lastHeard = self->lastSent = self->lastPing = steady_clock::now();
    self->Tick();
    self->resolver.async_resolve(self->host, std::to_string(self->port),
                                 [self](asio::error_code ec, tcp::resolver::results_type results) {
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
  stream.Send(EncodeFrame(ClientMessage{Hello{PROTOCOL_VERSION, appKey}}));
  for (; !waiting.Empty(); waiting.Pop()) stream.Send(waiting.At(0));
  lastSent = steady_clock::now();
}

void Connection::Send(std::vector<Frame> frames) {
  asio::post(thread.io, [self = shared_from_this(), frames = std::move(frames)]() mutable {
    for (Frame& f : frames) self->Enqueue(std::move(f));
  });
}

void Connection::Close() {
  asio::post(thread.io, [self = shared_from_this()] {
    // The room client already dropped this connection: end it without reporting anything.
    self->ended = true;
    self->resolver.cancel();
    self->ticker.cancel();
    self->stream.Shut();
  });
}

void Connection::Enqueue(Frame frame) {
  if (ended) return;
  if (!connected) {
    waiting.Push(std::move(frame));
    return;
  }
  lastSent = steady_clock::now();
  stream.Send(std::move(frame));
}

bool Connection::OnPayload(std::string_view payload) {
  if (ended) return false;
  lastHeard = steady_clock::now();
  auto message = DecodeServerMessage(payload);
  if (!message) {
    End(DisconnectCause::Exception, "malformed frame from the server");
    return false;
  }
  if (auto* bye = std::get_if<Bye>(&*message)) {
    End(CauseOf(bye->code), bye->reason);
    return false;
  }
  queue->Push({id, std::move(*message)});
  return true;
}

void Connection::OnStreamEnd(FramedStream::End end, std::string_view detail) {
  switch (end) {
    case FramedStream::End::Closed: End(DisconnectCause::Exception, "connection closed by the server"); break;
    case FramedStream::End::TooLarge: End(DisconnectCause::Exception, "oversized frame from the server"); break;
    default: End(DisconnectCause::Exception, std::string(detail)); break;
  }
}

void Connection::Tick() {
  const auto now = steady_clock::now();
  if (now - lastHeard >= serverTimeout) {
    End(connected ? DisconnectCause::ServerTimeout : DisconnectCause::ExceptionOnConnect, "no answer from the server");
    return;
  }
  // Also when we send but hear nothing (calls to others in a room of one draw no answer): only a
  // Pong then tells a live server from a silent one.
  const bool quiet = now - lastSent >= heartbeatInterval || now - lastHeard >= heartbeatInterval;
  if (connected && quiet && now - lastPing >= heartbeatInterval) {
    lastPing = now;
    Enqueue(EncodeFrame(ClientMessage{Ping{}}));
  }
  // Sleeps until the next ping or the timeout can be due (sends and answers only put both off,
  // so waking on these times is never late), not every half interval while all is quiet. While
  // connecting no ping goes out, so the ping's time may have passed: look again a heartbeat on.
  const auto pingDue = connected ? std::max(lastPing, std::min(lastSent, lastHeard)) + heartbeatInterval
                                 : now + heartbeatInterval;
  ticker.expires_at(std::min(pingDue, lastHeard + serverTimeout));
  ticker.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (!ec && !self->ended) self->Tick();
  });
}

void Connection::End(DisconnectCause cause, std::string reason) {
  if (ended) return;
  ended = true;
  ticker.cancel();
  stream.Shut();
  queue->Push({id, ConnectionClosed{cause, std::move(reason)}});
}

}  // namespace coil::net
