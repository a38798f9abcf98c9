#include "core/room_server.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <asio.hpp>

#include "core/io_runners.h"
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
    runners.emplace(threads, settings.ioBatch);
    if (!settings.documentsPath.empty()) {
      DocumentService::Limits limits;
      limits.maxWaitingBytes = settings.maxDocumentQueueBytes;
      limits.documentsPerHour = settings.maxDocumentsPerHour;
      documents = std::make_unique<DocumentService>(settings.documentsPath, limits, log);
      for (auto& t : threads) {
        t->service.ServeDocuments(*documents, [t = t.get()](std::function<void()> answer) { t->Post(std::move(answer)); });
      }
    }
  }

  void Accept();
  void Serve(IoThread& target, std::unique_ptr<PhoneStream> stream);
  void AddPhone(IoThread& target, int fd);
  void StopNow();
  void RunThreads();
  void JoinThreads();

  ServerSettings settings;
  Log log;
  std::unique_ptr<RoomDirectory> directory;  // outlives the threads, which use it
  std::vector<std::unique_ptr<IoThread>> threads;
  // Accepting and signals run on a loop of their own (the caller's of Run): the I/O threads keep
  // no asio socket or timer.
  asio::io_context control{1};
  tcp::acceptor acceptor{control};
  Front front;
  asio::steady_timer acceptRetry{control};
  std::optional<asio::signal_set> signals;
  size_t nextThread = 0;  // accepted phones are dealt round the threads
  std::optional<IoRunners> runners;  // made once the threads are
  std::thread controlRunner;  // Start()'s; Run() runs the control loop on its caller
  // Set by Run or Start before the loop runs; without a loop, Stop cannot post to it (the
  // handler would keep this alive inside its own io_context).
  std::atomic<bool> loopStarted{false};
  bool stopping = false;  // control thread only
  // Last, so it goes first: its pending answers are posted to threads that still exist.
  std::unique_ptr<DocumentService> documents;
};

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
    IoThread& target = *threads[nextThread];
    nextThread = (nextThread + 1) % threads.size();
    asio::error_code ignored;
    const int fd = socket.release(ignored);
    if (fd >= 0 && front) {
      front(fd, target.index);
    } else if (fd >= 0) {
      AddPhone(target, fd);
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
  acceptor.close(ignored);
  acceptRetry.cancel();
  if (signals) signals->cancel();
  for (auto& t : threads) t->Post([t = t.get()] { t->Stop(); });
  runners->Stop();
  // Each loop ends by itself once its sessions have sent their Bye and closed.
}

void RoomServer::Impl::RunThreads() { runners->Start(); }

void RoomServer::Impl::JoinThreads() {
  if (controlRunner.joinable() && controlRunner.get_id() != std::this_thread::get_id()) controlRunner.join();
  runners->Join();
}

RoomServer::RoomServer(ServerSettings settings, Log log, std::unique_ptr<RoomDirectory> directory) {
  if (!settings.directory.empty() && !directory) {
    throw std::invalid_argument("setting directory (--directory) needs coilrush-server; an embedded server is alone");
  }
  impl = std::make_shared<Impl>(std::move(settings), std::move(log), std::move(directory));
}

RoomServer::~RoomServer() {
  Stop();
  impl->JoinThreads();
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
  impl->acceptor.open(endpoint.protocol());
  impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl->acceptor.bind(endpoint, ec);
  // asio's own category does not compare with std::errc; its values are errno values.
  if (ec) throw std::system_error(std::error_code(ec.value(), std::system_category()), "cannot listen on " + impl->settings.address + ":" + std::to_string(impl->settings.port));
  impl->acceptor.listen();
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

void RoomServer::AddPhone(int fd, int thread) { impl->AddPhone(*impl->threads.at(static_cast<size_t>(thread)), fd); }

void RoomServer::Impl::AddPhone(IoThread& target, int fd) {
  // Closes the descriptor unless a stream took it, so a handler that never runs leaks nothing.
  struct OwnedFd {
    explicit OwnedFd(int fd) : fd(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    ~OwnedFd() {
      if (fd >= 0) ::close(fd);
    }
    int fd;
  };
  target.Post([this, &target, owned = std::make_shared<OwnedFd>(fd)] {
    if (target.stopping) return;
    Serve(target, std::make_unique<TcpPhoneStream>(target, std::exchange(owned->fd, -1)));
  });
}

void RoomServer::AddWebPhone(std::shared_ptr<WebLink> link, int thread) {
  IoThread& target = *impl->threads.at(static_cast<size_t>(thread));
  target.Post([impl = impl.get(), &target, link = std::move(link)] {
    if (target.stopping) {
      link->Close();
      return;
    }
    impl->Serve(target, std::make_unique<WebPhoneStream>(target, link));
  });
}

uint16_t RoomServer::Port() const { return impl->acceptor.local_endpoint().port(); }
std::string RoomServer::Address() const { return impl->acceptor.local_endpoint().address().to_string(); }

void RoomServer::Run(bool stopOnSignals) {
  if (stopOnSignals) {
    impl->signals.emplace(impl->control, SIGTERM, SIGINT);
    impl->signals->async_wait([impl = impl.get()](asio::error_code ec, int) {
      if (!ec) impl->StopNow();
    });
  }
  impl->loopStarted = true;
  impl->Accept();
  impl->RunThreads();
  impl->control.run();
  impl->JoinThreads();
}

void RoomServer::Start() {
  impl->loopStarted = true;
  impl->Accept();
  impl->RunThreads();
  impl->controlRunner = std::thread([impl = impl] { impl->control.run(); });
}

void RoomServer::Stop() {
  if (!impl->loopStarted) {
    impl->StopNow();
    return;
  }
  // By plain pointer: the loop runs only while something holds the Impl, and a handler left in a
  // loop that has ended (Run returned) must not keep it, and the directory's threads, alive past main.
  asio::post(impl->control, [impl = impl.get()] { impl->StopNow(); });
  impl->JoinThreads();
}

}  // namespace coil::server
