/*
 * Carries one accepted socket from its first byte to its close. The socket moves from raw_ to
 * stream_ when the first byte looks like HTTP, and on to ws_ after an upgrade; another first byte
 * sends the descriptor to the room server. Pending socket operations hold a shared pointer to the
 * connection, their handlers start the next step, and shut_ tells late handlers to stop. For a
 * WebSocket phone, ReadPart and OnPart push payloads into link_, while Pump and WriteNext drain it
 * towards the phone; both sides run on the front's loop.
 */
#include "web/web_connection.h"

#include <sys/socket.h>

#include <cerrno>

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>

#include "core/room_server.h"

namespace coil::server::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using namespace std::chrono;

namespace {

// How long a closed WebSocket may take to read its last frames and the close.
constexpr milliseconds CLOSE_LINGER{2000};
// A request line and headers; the page's requests are far smaller.
constexpr uint32_t MAX_REQUEST_HEADER_BYTES = 8 * 1024;

bool StartsLikeHttp(unsigned char first) { return first >= 'A' && first <= 'Z'; }

// Reads the length most significant byte first, so final bytes 1 and 2 after zeros give 1 * 256 +
// 2 = 258. The caller must hold at least FRAME_HEADER_BYTES bytes. The unsigned cast keeps a byte
// from 0x80 up from being sign-extended over the higher bits.
size_t HeaderSize(const std::string& frame) {
  size_t size = 0;
  for (size_t i = 0; i < net::FRAME_HEADER_BYTES; ++i) size = (size << 8) | static_cast<unsigned char>(frame[i]);
  return size;
}

// Headers every answer carries: the page runs cross-origin isolated (its threads need shared
// memory), and nothing is to be taken for another type than the one given.
template <class Response>
void Isolate(Response& response) {
  response.set("Cross-Origin-Opener-Policy", "same-origin");
  response.set("Cross-Origin-Embedder-Policy", "require-corp");
  response.set("Cross-Origin-Resource-Policy", "same-origin");
  response.set("X-Content-Type-Options", "nosniff");
}

std::shared_ptr<http::response<http::string_body>> TextAnswer(http::status status, unsigned version, std::string text,
                                                               std::string_view type = "text/plain; charset=utf-8") {
  auto response = std::make_shared<http::response<http::string_body>>(status, version);
  response->set(http::field::content_type, type);
  response->body() = std::move(text);
  response->prepare_payload();
  Isolate(*response);
  return response;
}

}  // namespace

WebConnection::WebConnection(FrontState& front, asio::ip::tcp::socket socket, int thread)
    : front_(front), thread_(thread), raw_(std::move(socket)), deadline_(front.io) {
  boost::system::error_code ec;
  const auto remote = raw_->remote_endpoint(ec);
  if (!ec) remoteAddress_ = remote.address().to_string();
}

// Must run on an object already owned by a shared_ptr, since it calls shared_from_this, so the
// constructor could not do this work. The entry in live keeps the connection alive until Shut has
// it removed.
void WebConnection::Begin() {
  front_.live.emplace(this, shared_from_this());
  counted_ = true;
  ++front_.counted;
  Sniff();
}

void WebConnection::Uncount() {
  // Called at the upgrade and again by Shut, so the flag keeps one connection from being
  // subtracted twice.
  if (!counted_) return;
  counted_ = false;
  --front_.counted;
}

void WebConnection::Abort() {
  if (link_) {
    link_->PushEnd(WebLink::End::Failed, "server stopping");
    link_->Written(SIZE_MAX);
  }
  Shut();
}

void WebConnection::Shut() {
  // Handlers that find shut_ already set still call this, so a repeated call must do nothing.
  if (shut_) return;
  shut_ = true;
  Uncount();
  // Forgotten later: this may run inside one of the connection's own handlers.
  asio::post(front_.io, [self = shared_from_this()] { self->front_.live.erase(self.get()); });
  // Cancelling the timer and closing the socket completes pending operations with an error; their
  // handlers then drop their references.
  deadline_.cancel();
  boost::system::error_code ignored;
  if (raw_) raw_->close(ignored);
  if (stream_) stream_->socket().close(ignored);
  if (ws_) beast::get_lowest_layer(*ws_).socket().close(ignored);
}

// ---- the first byte: HTTP or a TCP phone ----

void WebConnection::Sniff() {
  deadline_.expires_after(front_.settings.handshakeTimeout);
  deadline_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    // Also after the first byte came, when both finished in one turn of the loop.
    if (ec || self->shut_ || !self->raw_) return;
    // Most likely a TCP phone that never sent its Hello: it hears why, as it would from its session.
    const net::Frame bye = net::EncodeFrame(net::Bye{net::CloseCode::IdleTimeout, "idle timeout"});
    boost::system::error_code ignored;
    // Non-blocking, so a peer that does not read cannot stall the loop that serves the other
    // connections; the Bye gets one attempt.
    self->raw_->non_blocking(true, ignored);
    self->raw_->write_some(asio::buffer(*bye), ignored);
    self->Shut();
  });
  WaitFirstByte();
}

void WebConnection::WaitFirstByte() {
  raw_->async_wait(asio::socket_base::wait_read, [self = shared_from_this()](boost::system::error_code ec) {
    if (ec || self->shut_) return self->Shut();
    unsigned char first = 0;
    // Peeked, not read: the byte stays in the socket for whoever takes over, the HTTP parser or
    // the room server. A result of 0 means that the peer closed.
    const ssize_t n = ::recv(self->raw_->native_handle(), &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return self->WaitFirstByte();
    self->deadline_.cancel();
    if (n <= 0) return self->Shut();
    if (!StartsLikeHttp(first)) {
      // A phone of the TCP protocol, whose frames start with a length header.
      boost::system::error_code ignored;
      // Released before Shut, which would otherwise close the descriptor that the room server is
      // about to get.
      const int fd = self->raw_->release(ignored);
      self->raw_.reset();
      self->Shut();
      if (fd >= 0) self->front_.server.AddPhone(fd, self->thread_);
      return;
    }
    self->stream_.emplace(std::move(*self->raw_));
    self->raw_.reset();
    self->ReadRequest();
  });
}

// ---- HTTP ----

void WebConnection::ReadRequest() {
  if (shut_ || front_.stopping) return Shut();
  // A parser handles one message, so each keep-alive request gets a new one; buffer_ stays, as it
  // may already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(MAX_REQUEST_HEADER_BYTES);
  parser_->body_limit(0);  // GET and HEAD only
  stream_->expires_after(front_.settings.handshakeTimeout);
  http::async_read(*stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec || self->shut_) return self->Shut();
    self->Answer(self->parser_->get());
  });
}

void WebConnection::Answer(const Request& request) {
  const bool keepAlive = request.keep_alive();
  const unsigned version = request.version();
  const std::string_view target(request.target().data(), request.target().size());
  const std::string_view path = target.substr(0, target.find('?'));
  if (path == "/ws") {
    if (websocket::is_upgrade(request)) return Upgrade(request);
    return Respond(TextAnswer(http::status::upgrade_required, version, "WebSocket only\n"), keepAlive);
  }
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    auto answer = TextAnswer(http::status::method_not_allowed, version, "GET or HEAD only\n");
    answer->set(http::field::allow, "GET, HEAD");
    return Respond(answer, keepAlive);
  }
  if (path == "/time") {
    const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto answer = TextAnswer(http::status::ok, version, "{\"unixMs\": " + std::to_string(now) + "}", "application/json");
    answer->set(http::field::cache_control, "no-store");
    // Content-Length was set with the body in place and stays: with a 13-digit time HEAD still
    // announces 25 bytes, as GET sends.
    if (head) answer->body().clear();
    return Respond(answer, keepAlive);
  }
  const auto& acceptEncoding = request[http::field::accept_encoding];
  const auto file = front_.files.Find(target, AcceptsGzip({acceptEncoding.data(), acceptEncoding.size()}));
  http::file_body::value_type body;
  beast::error_code ec;
  if (file) body.open(file->path.c_str(), beast::file_mode::scan, ec);
  if (!file || ec) return Respond(TextAnswer(http::status::not_found, version, "not found\n"), keepAlive);
  const auto size = body.size();
  auto fill = [&](auto& answer) {
    answer.set(http::field::content_type, file->contentType);
    answer.set(http::field::cache_control, "no-cache");
    if (file->gzip) answer.set(http::field::content_encoding, "gzip");
    // Set even when the plain file goes out, so a cache does not hand one client's encoding to
    // another.
    if (file->hasGzip) answer.set(http::field::vary, "Accept-Encoding");
    Isolate(answer);
  };
  if (head) {
    auto answer = std::make_shared<http::response<http::empty_body>>(http::status::ok, version);
    fill(*answer);
    answer->content_length(size);
    return Respond(answer, keepAlive);
  }
  auto answer = std::make_shared<http::response<http::file_body>>(http::status::ok, version);
  fill(*answer);
  answer->body() = std::move(body);
  answer->prepare_payload();
  Respond(answer, keepAlive);
}

template <class Response>
void WebConnection::Respond(std::shared_ptr<Response> response, bool keepAlive) {
  // While the front stops, the answer itself tells the client that the connection ends.
  response->keep_alive(keepAlive && !front_.stopping);
  using Serializer = http::serializer<false, typename Response::body_type, typename Response::fields_type>;
  auto serializer = std::make_shared<Serializer>(*response);
  // The serializer refers to the response: both live until the last write.
  auto keep = std::make_shared<std::pair<std::shared_ptr<Response>, std::shared_ptr<Serializer>>>(response, serializer);
  WriteSome(keep, *serializer, response->keep_alive());
}

template <class Serializer>
void WebConnection::WriteSome(std::shared_ptr<void> keep, Serializer& serializer, bool keepAlive) {
  // A reader that stops taking bytes is cut off after the idle timeout without progress.
  stream_->expires_after(front_.settings.idleTimeout);
  http::async_write_some(*stream_, serializer,
                         [self = shared_from_this(), keep, &serializer, keepAlive](beast::error_code ec, size_t) {
                           if (ec || self->shut_) return self->Shut();
                           if (!serializer.is_done()) return self->WriteSome(keep, serializer, keepAlive);
                           if (!keepAlive) {
                             beast::error_code ignored;
                             self->stream_->socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                             return self->Shut();
                           }
                           self->ReadRequest();
                         });
}

// ---- WebSocket phone ----

void WebConnection::Upgrade(const Request& request) {
  ws_.emplace(std::move(*stream_));
  stream_.reset();
  // The TCP stream's own timer from the HTTP phase would otherwise cut the WebSocket off.
  beast::get_lowest_layer(*ws_).expires_never();
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.handshake_timeout = front_.settings.handshakeTimeout;
  timeouts.idle_timeout = websocket::stream_base::none();  // the session's idle timeout rules
  timeouts.keep_alive_pings = false;
  ws_->set_option(timeouts);
  // Frames are checked as they arrive against the frame limit, so that an oversized one gets
  // the same Bye as on TCP; this only stops what that check cannot see coming.
  ws_->read_message_max(0);
  ws_->auto_fragment(false);
  ws_->binary(true);
  ws_->async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec || self->shut_) return self->Shut();
    const size_t inboxLimit = 2 * (self->front_.settings.maxFrameBytes + net::FRAME_HEADER_BYTES);
    auto* io = &self->front_.io;
    // The link may call this from another thread, so it just posts to the loop, where Pump may
    // touch the connection. The weak pointer avoids a cycle: the connection owns the link and the
    // link holds this callback.
    self->link_ = std::make_shared<WebLink>(self->remoteAddress_, inboxLimit, [io, weak = self->weak_from_this()] {
      asio::post(*io, [weak] {
        if (auto connection = weak.lock()) connection->Pump();
      });
    });
    self->Uncount();
    self->front_.server.AddWebPhone(self->link_, self->thread_);
    self->ReadPart();
  });
}

void WebConnection::ReadPart() {
  // The stream allows one read at a time, and Pump may call this while one is pending.
  if (reading_ || paused_ || ended_ || shut_) return;
  reading_ = true;
  ws_->async_read_some(asio::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, size_t bytes) {
    self->reading_ = false;
    if (self->shut_ || self->ended_) return;
    if (ec) {
      self->ended_ = true;
      const bool closed = ec == websocket::error::closed || ec == asio::error::eof;
      // An orderly close between frames is Closed, but one with part of a frame in message_ is
      // Truncated.
      const auto end = !closed ? WebLink::End::Failed : self->message_.empty() ? WebLink::End::Closed : WebLink::End::Truncated;
      self->link_->PushEnd(end, ec.message());
      return;
    }
    self->OnPart(bytes);
  });
}

void WebConnection::OnPart(size_t bytes) {
  auto fail = [&](WebLink::End end, std::string detail) {
    ended_ = true;
    link_->PushEnd(end, std::move(detail));
  };
  if (message_.empty() && ws_->got_text()) return fail(WebLink::End::Malformed, "text message");
  message_.append(chunk_.data(), bytes);
  if (message_.size() >= net::FRAME_HEADER_BYTES) {
    const size_t announced = HeaderSize(message_);
    // Judged once the header is in, before the whole body arrives, so an oversized body is not
    // collected first.
    if (announced > front_.settings.maxFrameBytes) return fail(WebLink::End::TooLarge, "frame too large");
    if (message_.size() > net::FRAME_HEADER_BYTES + announced) return fail(WebLink::End::Malformed, "message longer than its frame");
  }
  if (ws_->is_message_done()) {
    // A header announcing 10 must be followed by exactly 10 bytes when the message ends; the
    // longer case was refused above, so this is the shorter one.
    if (message_.size() < net::FRAME_HEADER_BYTES || message_.size() != net::FRAME_HEADER_BYTES + HeaderSize(message_)) {
      return fail(WebLink::End::Malformed, "message shorter than its frame");
    }
    std::string payload = message_.substr(net::FRAME_HEADER_BYTES);
    message_.clear();
    // ReadPart then returns at once, and reading stays stopped until Pump sees resume.
    if (!link_->PushPayload(std::move(payload))) paused_ = true;
  }
  ReadPart();
}

void WebConnection::Pump() {
  if (!link_ || shut_) return;
  auto taken = link_->TakeForWeb();
  for (auto& frame : taken.frames) outgoing_.push_back(std::move(frame));
  // Armed once, however often the link asks for Pump afterwards. Queued frames still go out before
  // the close, as WriteNext closes only on an empty queue.
  if (taken.close && !closeWanted_) {
    closeWanted_ = true;
    // A phone that reads nothing must not hold its socket open with frames it never takes.
    deadline_.expires_after(CLOSE_LINGER);
    deadline_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->Shut();
    });
  }
  if (taken.resume) {
    paused_ = false;
    ReadPart();
  }
  WriteNext();
}

void WebConnection::WriteNext() {
  if (writing_ || closing_ || shut_) return;
  if (outgoing_.empty()) {
    if (closeWanted_) CloseWebSocket();
    return;
  }
  writing_ = true;
  // The handler keeps its own handle on the frame, so the bytes outlive the queue entry it pops.
  net::Frame frame = outgoing_.front();
  ws_->async_write(asio::buffer(*frame), [self = shared_from_this(), frame](beast::error_code ec, size_t) {
    self->writing_ = false;
    self->outgoing_.pop_front();
    if (ec) {
      // Nothing more will be written: the session must not wait for it.
      size_t left = frame->size();
      for (const auto& f : self->outgoing_) left += f->size();
      self->outgoing_.clear();
      if (!self->ended_) {
        self->ended_ = true;
        self->link_->PushEnd(WebLink::End::Failed, ec.message());
      }
      self->link_->Written(left);
      return self->Shut();
    }
    self->link_->Written(frame->size());
    self->WriteNext();
  });
}

void WebConnection::CloseWebSocket() {
  // Keeps WriteNext from sending after the close has begun. The linger timer from Pump still runs,
  // so a peer that never answers the close is cut off.
  closing_ = true;
  ws_->async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) { self->Shut(); });
}

}  // namespace coil::server::web
