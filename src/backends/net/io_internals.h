#pragma once

// Internals of the room client shared by its .cpp files only; this is where asio comes in.

#include <string>
#include <thread>

#include <asio.hpp>

#include "backends/net/client_link.h"
#include "backends/net/client_settings.h"
#include "backends/net/event_queue.h"
#include "backends/net/net_runtime.h"
#include "platform/multiplayer.h"
#include "protocol/codec.h"
#include "transport/framed_stream.h"

namespace coil::net {

struct NetRuntime::Impl {
  explicit Impl(Driver driver) : work(asio::make_work_guard(io)) {
    if (driver == Driver::OwnThread) thread = std::thread([this] { io.run(); });
  }
  ~Impl() {
    work.reset();
    // What was posted before, such as a leaving phone's last frames, still runs.
    if (thread.joinable()) {
      asio::post(io, [this] { io.stop(); });
      thread.join();
    } else {
      io.stop();
    }
  }
  asio::io_context io;
  StreamThread streams{io};
  asio::executor_work_guard<asio::io_context::executor_type> work;
  EventSignal signal;
  std::thread thread;
};

// The links of clients made with this runtime: TCP connections on its I/O thread.
Transport TcpTransport(std::shared_ptr<NetRuntime> runtime);

// One TCP connection to the server, living on the I/O thread, on the same framed stream as the
// server's sessions. Reports what it receives, and its end (once), to the queue; the room client
// ignores reports of connections it has dropped.
class Connection final : public ClientLink, public FramedStream::Owner, public std::enable_shared_from_this<Connection> {
 public:
  Connection(StreamThread& thread, std::shared_ptr<EventQueue> queue, uint64_t id, const ClientSettings& settings);
  // All three are safe from the main thread.
  void Open() override;
  void Send(std::vector<Frame> frames) override;
  void Close() override;
  void CloseAfterSending() override;

 private:
  void Connected();
  bool OnPayload(std::string_view payload) override;
  void OnStreamEnd(FramedStream::End end, std::string_view detail) override;
  void Enqueue(Frame frame);
  void Tick();
  void End(platform::DisconnectCause cause, std::string reason);
  void Drop();

  StreamThread& thread;
  std::shared_ptr<EventQueue> queue;
  uint64_t id;
  std::string host;
  uint16_t port;
  std::string appKey;
  Heartbeat heartbeat;
  asio::ip::tcp::resolver resolver;
  FramedStream stream;
  asio::steady_timer ticker;
  FrameQueue waiting;  // frames the game sent before the connection stood
  bool connected = false;
  bool ended = false;
};

}  // namespace coil::net
