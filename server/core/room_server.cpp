#include "core/room_server.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <asio.hpp>

#include "core/io_thread.h"
#include "core/local_room_directory.h"
#include "core/session.h"
#include "core/tcp_phone_stream.h"
#include "core/web_link.h"
#include "core/web_phone_stream.h"
#include "docs/document_service.h"

namespace coil::server {

using asio::ip::tcp;
using namespace std::chrono;

namespace {

constexpr milliseconds ACCEPT_RETRY{100};

}  // namespace

int IoThreadCount(const ServerSettings& settings) {
  return settings.ioThreads > 0 ? settings.ioThreads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

struct RoomServer::Impl {
  Impl(ServerSettings s, Log l, std::unique_ptr<RoomDirectory> shared)
      : settings(std::move(s)),
        log(std::move(l)),
        directory(shared ? std::move(shared) : std::make_unique<LocalRoomDirectory>(settings, IoThreadCount(settings))) {
    const int count = IoThreadCount(settings);
    for (int i = 0; i < count; ++i) threads.push_back(std::make_unique<IoThread>(i, settings, log, *directory, threads));
    acceptor.emplace(first().io);
    acceptRetry.emplace(first().io);
    if (!settings.documentsPath.empty()) {
      DocumentService::Limits limits;
      limits.maxWaitingBytes = settings.maxDocumentQueueBytes;
      limits.documentsPerHour = settings.maxDocumentsPerHour;
      documents = std::make_unique<DocumentService>(settings.documentsPath, limits, log);
      for (auto& t : threads) {
        t->service.ServeDocuments(*documents, [io = &t->io](std::function<void()> answer) { asio::post(*io, std::move(answer)); });
      }
    }
  }

  void Accept();
  void Serve(IoThread& target, std::unique_ptr<PhoneStream> stream);
  void StopNow();
  void RunOthers();
  void JoinOthers();

  ServerSettings settings;
  Log log;
  std::unique_ptr<RoomDirectory> directory;  // outlives the threads, which use it
  std::vector<std::unique_ptr<IoThread>> threads;
  IoThread& first() { return *threads.front(); }
  std::optional<tcp::acceptor> acceptor;  // on the first thread
  tcp protocol = tcp::v4();               // of the listening address
  Front front;
  std::optional<asio::steady_timer> acceptRetry;
  std::optional<asio::signal_set> signals;
  size_t nextThread = 0;  // accepted phones are dealt round the threads
  std::vector<std::thread> running;
  // Set by Run or Start before the loop runs; without a loop, Stop cannot post to it (the
  // handler would keep this alive inside its own io_context).
  std::atomic<bool> loopStarted{false};
  bool stopping = false;  // first thread only
  // Last, so it goes first: its pending answers are posted to threads that still exist.
  std::unique_ptr<DocumentService> documents;
};

void RoomServer::Impl::Accept() {
  IoThread& target = *threads[nextThread];
  nextThread = (nextThread + 1) % threads.size();
  acceptor->async_accept(target.io, [this, &target](asio::error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
      // Out of descriptors and the like: keep serving the connections we have and try again soon.
      if (ec != asio::error::operation_aborted) {
        log("accept failed: " + ec.message());
        acceptRetry->expires_after(ACCEPT_RETRY);
        acceptRetry->async_wait([this](asio::error_code e) {
          if (!e && !stopping) Accept();
        });
      }
      return;
    }
    if (front) {
      asio::error_code ignored;
      const int fd = socket.release(ignored);
      if (fd >= 0) front(fd, target.index);
    } else {
      asio::post(target.io, [this, &target, socket = std::move(socket)]() mutable {
        if (target.stopping) return;
        Serve(target, std::make_unique<TcpPhoneStream>(target, std::move(socket)));
      });
    }
    Accept();
  });
}

void RoomServer::Impl::Serve(IoThread& target, std::unique_ptr<PhoneStream> stream) {
  auto session = std::make_shared<Session>(target, std::move(stream));
  target.sessions.emplace(session.get(), session);
  session->Begin();
}

void RoomServer::Impl::StopNow() {
  if (stopping) return;
  stopping = true;
  asio::error_code ignored;
  acceptor->close(ignored);
  acceptRetry->cancel();
  if (signals) signals->cancel();
  for (auto& t : threads) asio::post(t->io, [t = t.get()] { t->Stop(); });
  // Each loop ends by itself once its sessions have sent their Bye and closed.
}

void RoomServer::Impl::RunOthers() {
  for (size_t i = 1; i < threads.size(); ++i) running.emplace_back([t = threads[i].get()] { t->io.run(); });
}

void RoomServer::Impl::JoinOthers() {
  for (std::thread& t : running) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  }
}

RoomServer::RoomServer(ServerSettings settings, Log log, std::unique_ptr<RoomDirectory> directory) {
  if (!settings.directory.empty() && !directory) {
    throw std::invalid_argument("setting directory (--directory) needs coilrush-server; an embedded server is alone");
  }
  impl = std::make_shared<Impl>(std::move(settings), std::move(log), std::move(directory));
}

RoomServer::~RoomServer() {
  Stop();
  impl->JoinOthers();
}

void RoomServer::Listen() {
  if (std::string error = CheckSettings(impl->settings); !error.empty()) throw std::invalid_argument(error);
  asio::error_code ec;
  const auto address = asio::ip::make_address(impl->settings.address, ec);
  if (ec) throw std::runtime_error("not an IP address: " + impl->settings.address);
  if ((impl->settings.roomSeed != 0 || impl->settings.acceptProposedDraws) && !address.is_loopback()) {
    throw std::runtime_error("a fixed room seed or proposed draws make every draw known: refusing to listen beyond loopback (" +
                             impl->settings.address + ")");
  }
  if (impl->settings.appKey.empty() && !address.is_loopback()) {
    throw std::runtime_error("no app key configured: refusing to listen beyond loopback (" + impl->settings.address + ")");
  }
  const tcp::endpoint endpoint(address, impl->settings.port);
  impl->protocol = endpoint.protocol();
  impl->acceptor->open(endpoint.protocol());
  impl->acceptor->set_option(tcp::acceptor::reuse_address(true));
  impl->acceptor->bind(endpoint, ec);
  // asio's own category does not compare with std::errc; its values are errno values.
  if (ec) throw std::system_error(std::error_code(ec.value(), std::system_category()), "cannot listen on " + impl->settings.address + ":" + std::to_string(impl->settings.port));
  impl->acceptor->listen();
  if (!impl->settings.directory.empty()) {
    std::string advertised = impl->settings.nodeAddress;
    if (advertised.empty()) {
      if (address.is_unspecified()) {
        throw std::runtime_error("listening on " + impl->settings.address +
                                 ": give --node-address, the HOST:PORT where phones reach this node");
      }
      const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
      advertised = host + ":" + std::to_string(Port());
    }
    impl->directory->Start(advertised);
  }
}

void RoomServer::SetFront(Front front) { impl->front = std::move(front); }

int RoomServer::ThreadCount() const { return static_cast<int>(impl->threads.size()); }

void RoomServer::AddPhone(int fd, int thread) {
  IoThread& target = *impl->threads.at(static_cast<size_t>(thread));
  // Closes the descriptor unless a socket took it, so a handler that never runs leaks nothing.
  struct OwnedFd {
    explicit OwnedFd(int fd) : fd(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    ~OwnedFd() {
      if (fd >= 0) ::close(fd);
    }
    int fd;
  };
  asio::post(target.io, [impl = impl.get(), &target, owned = std::make_shared<OwnedFd>(fd)] {
    if (target.stopping) return;
    tcp::socket socket(target.io);
    asio::error_code ec;
    socket.assign(impl->protocol, owned->fd, ec);
    if (ec) return;
    owned->fd = -1;
    impl->Serve(target, std::make_unique<TcpPhoneStream>(target, std::move(socket)));
  });
}

void RoomServer::AddWebPhone(std::shared_ptr<WebLink> link, int thread) {
  IoThread& target = *impl->threads.at(static_cast<size_t>(thread));
  asio::post(target.io, [impl = impl.get(), &target, link = std::move(link)] {
    if (target.stopping) {
      link->Close();
      return;
    }
    impl->Serve(target, std::make_unique<WebPhoneStream>(target, link));
  });
}

uint16_t RoomServer::Port() const { return impl->acceptor->local_endpoint().port(); }
std::string RoomServer::Address() const { return impl->acceptor->local_endpoint().address().to_string(); }

void RoomServer::Run(bool stopOnSignals) {
  if (stopOnSignals) {
    impl->signals.emplace(impl->first().io, SIGTERM, SIGINT);
    impl->signals->async_wait([impl = impl.get()](asio::error_code ec, int) {
      if (!ec) impl->StopNow();
    });
  }
  impl->loopStarted = true;
  impl->Accept();
  impl->RunOthers();
  impl->first().io.run();
  impl->JoinOthers();
}

void RoomServer::Start() {
  impl->loopStarted = true;
  impl->Accept();
  impl->RunOthers();
  impl->running.emplace_back([impl = impl] { impl->first().io.run(); });
}

void RoomServer::Stop() {
  if (!impl->loopStarted) {
    impl->StopNow();
    return;
  }
  asio::post(impl->first().io, [impl = impl] { impl->StopNow(); });
  impl->JoinOthers();
}

}  // namespace coil::server
