#include "core/room_server.h"

#include <array>
#include <atomic>
#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <asio.hpp>

#include "core/participant.h"
#include "core/room_service.h"

namespace coil::server {

using asio::ip::tcp;
using namespace std::chrono;

namespace {

// How long a closed connection may take to read its Bye before the socket goes anyway.
constexpr milliseconds CLOSE_LINGER{2000};
// At most this many queued frames go out in one write.
constexpr size_t MAX_FRAMES_PER_WRITE = 64;
constexpr milliseconds ACCEPT_RETRY{100};

}  // namespace

class Session final : public Participant, public std::enable_shared_from_this<Session> {
 public:
  Session(RoomServer::Impl& server, tcp::socket socket);

  void Begin();
  bool Deliver(const net::Frame& frame) override;
  void Close(net::CloseCode code, std::string_view reason) override;

 private:
  void Read();
  void Write();
  void Fail(net::CloseCode code, std::string_view reason);
  void WatchIdle(milliseconds wait);
  void Finish();

  RoomServer::Impl& server;
  tcp::socket socket;
  net::FrameReader reader;
  std::array<char, 16 * 1024> readBuffer;
  std::deque<net::Frame> queue;
  size_t queuedBytes = 0;
  bool writing = false;
  bool overflowed = false;  // over maxQueuedBytes: takes nothing more; the room service drops it
  bool closing = false;     // Bye queued; nothing more is read or queued
  bool finished = false;    // socket closed
  steady_clock::time_point lastHeard;  // last complete frame: trickled bytes keep nobody alive
  asio::steady_timer idle;
};

struct RoomServer::Impl {
  Impl(ServerSettings s, Log l)
      : settings(std::move(s)), log(std::move(l)), service(settings, log) {}

  void Accept();
  void StopNow();
  // Keeps a timer on the room service's next due work (join answers, handshake deadlines).
  void WatchService();

  ServerSettings settings;
  Log log;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  asio::steady_timer serviceTimer{io};
  std::optional<steady_clock::time_point> serviceTimerDue;
  RoomService service;
  std::unordered_map<Session*, std::shared_ptr<Session>> sessions;
  std::optional<asio::signal_set> signals;
  std::thread thread;
  bool stopping = false;  // I/O thread only
};

Session::Session(RoomServer::Impl& server, tcp::socket socket)
    : server(server), socket(std::move(socket)), reader(server.settings.maxFrameBytes), idle(server.io) {}

void Session::Begin() {
  asio::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  lastHeard = steady_clock::now();
  asio::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  server.service.Connected(*this, ec ? std::string() : remote.address().to_string());
  server.WatchService();
  if (closing) return;
  WatchIdle(server.settings.idleTimeout);
  Read();
}

void Session::Read() {
  socket.async_read_some(asio::buffer(readBuffer), [self = shared_from_this()](asio::error_code ec, size_t n) {
    if (self->closing || self->finished) return;
    if (ec) {
      if (ec == asio::error::eof && self->reader.Pending() > 0) {
        self->Fail(net::CloseCode::BadFrame, "truncated frame");
      } else {
        self->server.service.Disconnected(*self);
        self->Finish();
      }
      return;
    }
    if (!self->reader.Feed({self->readBuffer.data(), n})) {
      self->Fail(net::CloseCode::FrameTooLarge, "frame too large");
      return;
    }
    while (auto payload = self->reader.Next()) {
      auto message = net::DecodeClientMessage(*payload);
      if (!message) {
        self->Fail(net::CloseCode::BadFrame, "malformed frame");
        return;
      }
      self->lastHeard = steady_clock::now();
      self->server.service.Received(*self, *message);
      self->server.WatchService();
      if (self->closing) return;
    }
    if (self->reader.Failed()) {
      self->Fail(net::CloseCode::FrameTooLarge, "frame too large");
      return;
    }
    self->Read();
  });
}

void Session::WatchIdle(milliseconds wait) {
  idle.expires_after(wait);
  idle.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (ec || self->closing) return;
    const auto quiet = duration_cast<milliseconds>(steady_clock::now() - self->lastHeard);
    if (quiet >= self->server.settings.idleTimeout) {
      self->Fail(net::CloseCode::IdleTimeout, "idle timeout");
    } else {
      self->WatchIdle(self->server.settings.idleTimeout - quiet);
    }
  });
}

bool Session::Deliver(const net::Frame& frame) {
  if (closing) return true;  // on its way out already: nothing to report
  if (overflowed) return false;
  if (queuedBytes + frame->size() > server.settings.maxQueuedBytes) {
    overflowed = true;
    return false;
  }
  queuedBytes += frame->size();
  queue.push_back(frame);
  if (!writing) Write();
  return true;
}

void Session::Write() {
  if (finished || queue.empty()) return;
  writing = true;
  std::vector<asio::const_buffer> buffers;
  const size_t count = std::min(queue.size(), MAX_FRAMES_PER_WRITE);
  for (size_t i = 0; i < count; ++i) buffers.push_back(asio::buffer(*queue[i]));
  asio::async_write(socket, buffers, [self = shared_from_this(), count](asio::error_code ec, size_t) {
    self->writing = false;
    if (self->finished) return;
    if (ec) {
      if (!self->closing) self->server.service.Disconnected(*self);
      self->Finish();
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      self->queuedBytes -= self->queue.front()->size();
      self->queue.pop_front();
    }
    if (!self->queue.empty()) {
      self->Write();
    } else if (self->closing) {
      self->Finish();
    }
  });
}

void Session::Fail(net::CloseCode code, std::string_view reason) {
  if (closing) return;
  server.service.Disconnected(*this);
  server.WatchService();
  Close(code, reason);
}

void Session::Close(net::CloseCode code, std::string_view reason) {
  if (closing) return;
  closing = true;
  if (code != net::CloseCode::ServerShutdown && code != net::CloseCode::Normal) {
    server.log("connection closed: " + std::string(reason));
  }
  const auto bye = net::EncodeFrame(net::Bye{code, std::string(reason)});
  queue.push_back(bye);
  queuedBytes += bye->size();
  if (!writing) Write();
  idle.expires_after(CLOSE_LINGER);
  idle.async_wait([self = shared_from_this()](asio::error_code ec) {
    if (!ec) self->Finish();
  });
}

void Session::Finish() {
  if (finished) return;
  finished = true;
  closing = true;
  asio::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
  idle.cancel();
  // Erased later: this may run inside one of the session's own handlers.
  asio::post(server.io, [self = shared_from_this()] { self->server.sessions.erase(self.get()); });
}

void RoomServer::Impl::Accept() {
  acceptor.async_accept([this](asio::error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
      // Out of descriptors and the like: keep serving the connections we have and try again soon.
      if (ec != asio::error::operation_aborted) {
        log("accept failed: " + ec.message());
        acceptRetry.expires_after(ACCEPT_RETRY);
        acceptRetry.async_wait([this](asio::error_code e) {
          if (!e && !stopping) Accept();
        });
      }
      return;
    }
    auto session = std::make_shared<Session>(*this, std::move(socket));
    sessions.emplace(session.get(), session);
    session->Begin();
    Accept();
  });
}

void RoomServer::Impl::WatchService() {
  const auto due = service.NextDue();
  if (!due || (serviceTimerDue && *serviceTimerDue <= *due)) return;
  serviceTimerDue = due;
  serviceTimer.expires_at(*due);
  serviceTimer.async_wait([this](asio::error_code ec) {
    if (ec || stopping) return;
    serviceTimerDue.reset();
    service.Advance();
    WatchService();
  });
}

void RoomServer::Impl::StopNow() {
  if (stopping) return;
  stopping = true;
  asio::error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  serviceTimer.cancel();
  if (signals) signals->cancel();
  service.Shutdown();
  // The loop ends by itself once every session has sent its Bye and closed.
}

RoomServer::RoomServer(ServerSettings settings, Log log)
    : impl(std::make_shared<Impl>(std::move(settings), std::move(log))) {}

RoomServer::~RoomServer() {
  Stop();
  if (impl->thread.joinable()) impl->thread.join();
}

void RoomServer::Listen() {
  if (std::string error = CheckSettings(impl->settings); !error.empty()) throw std::invalid_argument(error);
  asio::error_code ec;
  const auto address = asio::ip::make_address(impl->settings.address, ec);
  if (ec) throw std::runtime_error("not an IP address: " + impl->settings.address);
  if (impl->settings.appKey.empty() && !address.is_loopback()) {
    throw std::runtime_error("no app key configured: refusing to listen beyond loopback (" + impl->settings.address + ")");
  }
  const tcp::endpoint endpoint(address, impl->settings.port);
  impl->acceptor.open(endpoint.protocol());
  impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl->acceptor.bind(endpoint, ec);
  if (ec) throw std::runtime_error("cannot listen on " + impl->settings.address + ":" + std::to_string(impl->settings.port) + ": " + ec.message());
  impl->acceptor.listen();
}

uint16_t RoomServer::Port() const { return impl->acceptor.local_endpoint().port(); }
std::string RoomServer::Address() const { return impl->acceptor.local_endpoint().address().to_string(); }

void RoomServer::Run(bool stopOnSignals) {
  if (stopOnSignals) {
    impl->signals.emplace(impl->io, SIGTERM, SIGINT);
    impl->signals->async_wait([impl = impl.get()](asio::error_code ec, int) {
      if (!ec) impl->StopNow();
    });
  }
  impl->Accept();
  impl->io.run();
}

void RoomServer::Start() {
  impl->Accept();
  impl->thread = std::thread([impl = impl] { impl->io.run(); });
}

void RoomServer::Stop() {
  asio::post(impl->io, [impl = impl] { impl->StopNow(); });
  if (impl->thread.joinable() && impl->thread.get_id() != std::this_thread::get_id()) impl->thread.join();
}

}  // namespace coil::server
