#pragma once

#include <emscripten/websocket.h>

#include <chrono>
#include <memory>
#include <string>

#include "backends/net/client_link.h"
#include "transport/frame_queue.h"

namespace coil::web {

// A link to coilrush-server over the browser's WebSocket: one binary message carries one whole
// frame, header included, as the TCP stream writes it. Everything runs on the browser's event
// loop; reports reach the queue from the socket's callbacks, never from inside a call.
class WebSocketLink final : public net::ClientLink, public std::enable_shared_from_this<WebSocketLink> {
 public:
  WebSocketLink(std::string url, std::shared_ptr<net::EventQueue> queue, uint64_t id, const net::ClientSettings& settings);
  ~WebSocketLink() override;
  WebSocketLink(const WebSocketLink&) = delete;
  WebSocketLink& operator=(const WebSocketLink&) = delete;

  void Open() override;
  void Send(std::vector<net::Frame> frames) override;
  void Close() override;

 private:
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self);
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self);
  static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* self);
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* self);
  static void OnTick(void* self);
  static void OnFailedOpen(void* self);
  void ScheduleTick();
  void Write(const net::Frame& frame);
  void End(platform::DisconnectCause cause, std::string reason);
  void Shut();

  std::string url_;
  std::shared_ptr<net::EventQueue> queue_;
  uint64_t id_;
  std::string appKey_;
  size_t maxFrameBytes_;
  net::Heartbeat heartbeat_;
  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  long ticker_ = 0;
  long failedOpen_ = 0;
  std::string openError_;
  net::FrameQueue waiting_;  // frames the game sent before the socket opened
  bool connected_ = false;
  bool ended_ = false;
};

// The links of a page's clients: WebSockets to /ws of the server the settings name (the page's
// own server, or another node a join was sent on to), over wss when `secure`.
net::Transport WebSocketTransport(bool secure);

}  // namespace coil::web
