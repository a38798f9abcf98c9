/*
 * Runs one client connection over a browser WebSocket, driven by callbacks and timers on the event
 * loop. Open creates the socket and starts the heartbeat; frames sent before the socket opens wait
 * and then follow the hello frame. Incoming frames are decoded and pushed to the shared event
 * queue under this link's id. Failures, timeouts and server closes meet in End, which reports a
 * single ConnectionClosed, while Close sets the same ended_ flag and so reports nothing.
 */
#include "backends/web/web_socket_link.h"

#include <emscripten/eventloop.h>

#include <algorithm>

namespace coil::web {

using platform::DisconnectCause;
using Clock = std::chrono::steady_clock;

// The needed settings are copied out one by one, so the reference has to last only for this call.
WebSocketLink::WebSocketLink(std::string url, std::shared_ptr<net::EventQueue> queue, uint64_t id,
                             const net::ClientSettings& settings)
    : url_(std::move(url)),
      queue_(std::move(queue)),
      id_(id),
      appKey_(settings.appKey),
      maxFrameBytes_(settings.maxFrameBytes),
      heartbeat_(settings.heartbeatInterval, settings.serverTimeout) {}

WebSocketLink::~WebSocketLink() {
  // Callbacks carry a raw pointer to this link: none may run after it is gone.
  if (failedOpen_) emscripten_clear_timeout(failedOpen_);
  Shut();
}

void WebSocketLink::Open() {
  // Started before the socket exists, so that the time spent connecting is under the heartbeat's
  // watch too.
  heartbeat_.Start(Clock::now());
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url_.c_str();
  attributes.protocols = nullptr;
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
  if (socket <= 0) {
    // Reported from the event loop, as every other end is.
    openError_ = "cannot open a WebSocket to " + url_;
    failedOpen_ = emscripten_set_timeout(&WebSocketLink::OnFailedOpen, 0, this);
    return;
  }
  socket_ = socket;
  // The browser delivers events only after control returns to its event loop, so callbacks set
  // after creation miss none.
  emscripten_websocket_set_onopen_callback(socket_, this, &WebSocketLink::OnOpen);
  emscripten_websocket_set_onmessage_callback(socket_, this, &WebSocketLink::OnMessage);
  emscripten_websocket_set_onerror_callback(socket_, this, &WebSocketLink::OnError);
  emscripten_websocket_set_onclose_callback(socket_, this, &WebSocketLink::OnClose);
  ScheduleTick();
}

// Asks the heartbeat when it next needs a look and sets a single timer for that moment, instead of
// polling. A check already overdue gives a negative wait, say -3 ms, which is raised to 0 and runs
// on a coming turn of the loop.
void WebSocketLink::ScheduleTick() {
  const auto now = Clock::now();
  const auto wait = std::chrono::duration<double, std::milli>(heartbeat_.NextCheck(now, connected_) - now).count();
  ticker_ = emscripten_set_timeout(&WebSocketLink::OnTick, std::max(0.0, wait), this);
}

// Close() leaves this timer running. If it fires after that, End sees ended_ and reports nothing.
void WebSocketLink::OnFailedOpen(void* self) {
  auto* link = static_cast<WebSocketLink*>(self);
  link->failedOpen_ = 0;
  link->End(DisconnectCause::ExceptionOnConnect, link->openError_);
}

EM_BOOL WebSocketLink::OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
  auto* link = static_cast<WebSocketLink*>(self);
  if (link->ended_) return EM_TRUE;
  // Set before the writes below, and from here on Send writes straight to the socket and failures
  // no longer count as connect errors.
  link->connected_ = true;
  // Hello goes first; anything the game queued while connecting waits behind it.
  link->Write(net::HelloFrame(link->appKey_));
  for (; !link->waiting_.Empty(); link->waiting_.Pop()) link->Write(link->waiting_.At(0));
  return EM_TRUE;
}

EM_BOOL WebSocketLink::OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
  auto* link = static_cast<WebSocketLink*>(self);
  if (link->ended_) return EM_TRUE;
  if (event->isText) {
    link->End(DisconnectCause::Exception, "text message from the server");
    return EM_TRUE;
  }
  // A view into the event's own buffer, not a copy, so it is good only during this callback.
  const std::string_view frame(reinterpret_cast<const char*>(event->data), event->numBytes);
  const auto payload = net::PayloadOfWholeFrame(frame, link->maxFrameBytes_);
  if (!payload) {
    link->End(DisconnectCause::Exception, "bad or oversized frame from the server");
    return EM_TRUE;
  }
  // Any well-formed frame counts as hearing from the server, not just the reply to a ping.
  link->heartbeat_.Heard(Clock::now());
  net::ServerPayload read = net::ReadServerPayload(*payload);
  // The server can announce the end itself; its cause and reason are passed on in place of the
  // generic ones used for a closed socket.
  if (read.end) {
    link->End(read.end->cause, std::move(read.end->reason));
    return EM_TRUE;
  }
  // The push may run the owner's completions, which may drop this link: nothing after it.
  auto queue = link->queue_;
  queue->Push({link->id_, std::move(*read.message)});
  return EM_TRUE;
}

// A close event may follow an error. End acts once, so the first of the two decides the cause and
// text reported.
EM_BOOL WebSocketLink::OnError(int, const EmscriptenWebSocketErrorEvent*, void* self) {
  auto* link = static_cast<WebSocketLink*>(self);
  link->End(link->connected_ ? DisconnectCause::Exception : DisconnectCause::ExceptionOnConnect,
            "the WebSocket to " + link->url_ + " failed");
  return EM_TRUE;
}

EM_BOOL WebSocketLink::OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
  auto* link = static_cast<WebSocketLink*>(self);
  // The colon is added only when there is a reason: "bye" gives "connection closed by the server:
  // bye".
  const std::string reason = event->reason[0] ? std::string(": ") + event->reason : std::string();
  link->End(link->connected_ ? DisconnectCause::Exception : DisconnectCause::ExceptionOnConnect,
            "connection closed by the server" + reason);
  return EM_TRUE;
}

void WebSocketLink::OnTick(void* self) {
  auto* link = static_cast<WebSocketLink*>(self);
  // The timer has fired, so its id is spent; zeroing it keeps Shut from clearing an old id.
  link->ticker_ = 0;
  if (link->ended_) return;
  switch (link->heartbeat_.Check(Clock::now(), link->connected_)) {
    case net::Heartbeat::Verdict::TimedOut:
      // A timeout before the socket opened is reported as a failure to connect, not as a server
      // that went quiet.
      link->End(link->connected_ ? DisconnectCause::ServerTimeout : DisconnectCause::ExceptionOnConnect,
                "no answer from the server");
      return;
    case net::Heartbeat::Verdict::SendPing: link->Write(net::EncodeFrame(net::ClientMessage{net::Ping{}})); break;
    case net::Heartbeat::Verdict::Fine: break;
  }
  if (!link->ended_) link->ScheduleTick();
}

void WebSocketLink::Send(std::vector<net::Frame> frames) {
  for (net::Frame& frame : frames) {
    // Checked for each frame because a failed Write ends the link partway through the batch; the
    // rest is dropped.
    if (ended_) return;
    if (!connected_) {
      waiting_.Push(std::move(frame));
    } else {
      Write(frame);
    }
  }
}

void WebSocketLink::Write(const net::Frame& frame) {
  // Pings come through here too, so the heartbeat counts them as sent traffic like other frames.
  heartbeat_.Sent(Clock::now());
  // The socket copies the bytes before this returns.
  if (emscripten_websocket_send_binary(socket_, const_cast<char*>(frame->data()), static_cast<uint32_t>(frame->size())) !=
      EMSCRIPTEN_RESULT_SUCCESS) {
    End(DisconnectCause::Exception, "cannot send on the WebSocket");
  }
}

void WebSocketLink::Close() {
  ended_ = true;  // the owner dropped this link: end it without reporting anything
  Shut();
}

// The single way to report an end: ended_ is set first, so later errors, closes or timeouts return
// at the top. The push comes last and goes through a local copy of the queue pointer, because it
// may lead the owner to drop this link and with it the queue_ member.
void WebSocketLink::End(DisconnectCause cause, std::string reason) {
  if (ended_) return;
  ended_ = true;
  Shut();
  auto queue = queue_;
  queue->Push({id_, net::ConnectionClosed{cause, std::move(reason)}});
}

// Stops the timer and lets go of the socket without waiting for the close event. Both ids are
// zeroed, so a second call, such as the destructor's after End, does nothing.
void WebSocketLink::Shut() {
  if (ticker_) emscripten_clear_timeout(ticker_);
  ticker_ = 0;
  if (socket_ > 0) {
    emscripten_websocket_close(socket_, 1000, "");
    emscripten_websocket_delete(socket_);
  }
  socket_ = 0;
}

net::Transport WebSocketTransport(bool secure) {
  return {[secure](std::shared_ptr<net::EventQueue> queue, uint64_t id,
                   const net::ClientSettings& settings) -> std::shared_ptr<net::ClientLink> {
            // A v6 address goes in brackets, as in any URL.
            const bool v6 = settings.host.find(':') != std::string::npos;
            // Neither a host name nor a v4 address holds a colon, so one colon is enough to tell
            // v6. The host must come without brackets, or it would get a second pair.
            const std::string host = v6 ? "[" + settings.host + "]" : settings.host;
            const std::string url =
                std::string(secure ? "wss://" : "ws://") + host + ":" + std::to_string(settings.port) + "/ws";
            return std::make_shared<WebSocketLink>(url, std::move(queue), id, settings);
          },
          nullptr, nullptr};
}

}  // namespace coil::web
