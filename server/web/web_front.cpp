/*
 * Runs the web side's event loop on one thread and feeds it from others. Start gives the room
 * server a callback that posts each accepted descriptor to the loop, where Take wraps it in a
 * WebConnection or closes it. Stop posts StopNow and joins the thread, so while the loop runs the
 * shared state is changed from its own tasks.
 */
#include "web/web_front.h"

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include "core/room_server.h"
#include "web/web_connection.h"

namespace coil::server::web {

namespace asio = boost::asio;

struct WebFront::Impl {
  Impl(const ServerSettings& settings, RoomServer& server, Log log) : state(settings, server, std::move(log)) {}

  void Take(int fd, int thread);
  void StopNow();

  // Declared first because work and stopTimer are built from its io.
  FrontState state;
  asio::executor_work_guard<asio::io_context::executor_type> work{state.io.get_executor()};
  asio::steady_timer stopTimer{state.io};
  std::thread runner;
};

void WebFront::Impl::Take(int fd, int thread) {
  // Take owns the descriptor and has to close it itself when no connection gets it.
  if (state.stopping || state.counted >= state.settings.maxConnections) {
    ::close(fd);
    return;
  }
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  const auto protocol =
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.ss_family == AF_INET6 ? asio::ip::tcp::v6()
                                                                                                        : asio::ip::tcp::v4();
  asio::ip::tcp::socket socket(state.io);
  boost::system::error_code ec;
  socket.assign(protocol, fd, ec);
  if (ec) {
    ::close(fd);
    return;
  }
  std::make_shared<WebConnection>(state, std::move(socket), thread)->Begin();
}

void WebFront::Impl::StopNow() {
  if (state.stopping) return;
  state.stopping = true;
  // Copied: aborting a connection forgets it.
  std::vector<std::shared_ptr<WebConnection>> all;
  for (auto& [_, connection] : state.live) all.push_back(connection);
  for (auto& connection : all) connection->Abort();
  // With the guard gone, run() returns once no work is left; the timer below bounds that wait.
  work.reset();
  stopTimer.expires_after(std::chrono::seconds(1));
  stopTimer.async_wait([this](boost::system::error_code ec) {
    if (!ec) state.io.stop();
  });
  // After the aborted connections are forgotten: with none left the loop may end at once.
  asio::post(state.io, [this] {
    if (state.live.empty()) stopTimer.cancel();
  });
}

WebFront::WebFront(const ServerSettings& settings, RoomServer& server, Log log)
    : impl_(std::make_shared<Impl>(settings, server, std::move(log))) {}

WebFront::~WebFront() { Stop(); }

void WebFront::Start() {
  // Holds a shared pointer, so a call that comes after the WebFront is gone still finds its Impl.
  impl_->state.server.SetFront([impl = impl_](int fd, int thread) {
    asio::post(impl->state.io, [impl, fd, thread] { impl->Take(fd, thread); });
  });
  impl_->runner = std::thread([impl = impl_.get()] { impl->state.io.run(); });
}

void WebFront::Stop() {
  // Covers a front never started and a second Stop, as from the destructor.
  if (!impl_->runner.joinable()) return;
  asio::post(impl_->state.io, [impl = impl_.get()] { impl->StopNow(); });
  impl_->runner.join();
}

}  // namespace coil::server::web
