#include "core/room_server.h"

#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <asio.hpp>

#include "core/io_thread.h"
#include "core/session.h"

namespace coil::server {

using asio::ip::tcp;
using namespace std::chrono;

namespace {

constexpr milliseconds ACCEPT_RETRY{100};

}  // namespace

struct RoomServer::Impl {
  Impl(ServerSettings s, Log l) : settings(std::move(s)), log(std::move(l)), main(settings, log) {}

  void Accept();
  void StopNow();

  ServerSettings settings;
  Log log;
  IoThread main;
  asio::io_context& io = main.io;
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  std::optional<asio::signal_set> signals;
  std::thread thread;
};

void RoomServer::Impl::Accept() {
  acceptor.async_accept([this](asio::error_code ec, tcp::socket socket) {
    if (main.stopping) return;
    if (ec) {
      // Out of descriptors and the like: keep serving the connections we have and try again soon.
      if (ec != asio::error::operation_aborted) {
        log("accept failed: " + ec.message());
        acceptRetry.expires_after(ACCEPT_RETRY);
        acceptRetry.async_wait([this](asio::error_code e) {
          if (!e && !main.stopping) Accept();
        });
      }
      return;
    }
    auto session = std::make_shared<Session>(main, std::move(socket));
    main.sessions.emplace(session.get(), session);
    session->Begin();
    Accept();
  });
}

void RoomServer::Impl::StopNow() {
  if (main.stopping) return;
  main.stopping = true;
  asio::error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  main.serviceTimer.cancel();
  if (signals) signals->cancel();
  main.service.Shutdown();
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
