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

Connection::Connection(asio::io_context& io, std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings)
    : io(io),
      queue(std::move(queue)),
      id(id),
      host(settings.host),
      port(settings.port),
      appKey(settings.appKey),
      heartbeatInterval(settings.heartbeatInterval),
      serverTimeout(settings.serverTimeout),
      resolver(io),
      socket(io),
      ticker(io),
      reader(settings.maxFrameBytes) {}

void Connection::Open() {
  asio::post(io, [self = shared_from_this()] {
    self->lastHeard = self->lastSent = self->lastPing = steady_clock::now();
    self->Tick();
    self->resolver.async_resolve(self->host, std::to_string(self->port),
                                 [self](asio::error_code ec, tcp::resolver::results_type results) {
                                   if (self->ended) return;
                                   if (ec) {
                                     self->End(DisconnectCause::ExceptionOnConnect, ec.message());
                                     return;
                                   }
                                   asio::async_connect(self->socket, results, [self](asio::error_code e, const tcp::endpoint&) {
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
  asio::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // Hello goes first; anything the game queued while connecting waits behind it.
  outgoing.push_front(EncodeFrame(ClientMessage{Hello{PROTOCOL_VERSION, appKey}}));
  Write();
  Read();
}

void Connection::Send(std::vector<Frame> frames) {
  asio::post(io, [self = shared_from_this(), frames = std::move(frames)]() mutable {
    for (Frame& f : frames) self->Enqueue(std::move(f));
  });
}

void Connection::Close() {
  asio::post(io, [self = shared_from_this()] {
    // The room client already dropped this connection: end it without reporting anything.
    self->ended = true;
    asio::error_code ignored;
    self->resolver.cancel();
    self->ticker.cancel();
    self->socket.shutdown(tcp::socket::shutdown_both, ignored);
    self->socket.close(ignored);
  });
}

void Connection::Enqueue(Frame frame) {
  if (ended) return;
  outgoing.push_back(std::move(frame));
  if (connected && !writing) Write();
}

void Connection::Write() {
  if (ended || outgoing.empty()) return;
  writing = true;
  std::vector<asio::const_buffer> buffers;
  const size_t count = std::min<size_t>(outgoing.size(), 64);
  for (size_t i = 0; i < count; ++i) buffers.push_back(asio::buffer(*outgoing[i]));
  lastSent = steady_clock::now();
  asio::async_write(socket, buffers, [self = shared_from_this(), count](asio::error_code ec, size_t) {
    self->writing = false;
    if (self->ended) return;
    if (ec) {
      self->End(DisconnectCause::Exception, ec.message());
      return;
    }
    self->outgoing.erase(self->outgoing.begin(), self->outgoing.begin() + static_cast<std::ptrdiff_t>(count));
    self->Write();
  });
}

void Connection::Read() {
  socket.async_read_some(asio::buffer(readBuffer), [self = shared_from_this()](asio::error_code ec, size_t n) {
    if (self->ended) return;
    if (ec) {
      self->End(DisconnectCause::Exception, ec == asio::error::eof ? "connection closed by the server" : ec.message());
      return;
    }
    self->lastHeard = steady_clock::now();
    if (!self->reader.Feed({self->readBuffer.data(), n})) {
      self->End(DisconnectCause::Exception, "oversized frame from the server");
      return;
    }
    while (auto payload = self->reader.Next()) {
      auto message = DecodeServerMessage(*payload);
      if (!message) {
        self->End(DisconnectCause::Exception, "malformed frame from the server");
        return;
      }
      if (auto* bye = std::get_if<Bye>(&*message)) {
        self->End(CauseOf(bye->code), bye->reason);
        return;
      }
      self->queue->Push({self->id, std::move(*message)});
    }
    if (self->reader.Failed()) {
      self->End(DisconnectCause::Exception, "oversized frame from the server");
      return;
    }
    self->Read();
  });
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
  ticker.expires_after(std::min(heartbeatInterval, serverTimeout) / 2);
  ticker.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (!ec && !self->ended) self->Tick();
  });
}

void Connection::End(DisconnectCause cause, std::string reason) {
  if (ended) return;
  ended = true;
  asio::error_code ignored;
  ticker.cancel();
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
  queue->Push({id, ConnectionClosed{cause, std::move(reason)}});
}

}  // namespace coil::net
