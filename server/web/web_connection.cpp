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
    : front(front), thread(thread), raw(std::move(socket)), deadline(front.io) {
  boost::system::error_code ec;
  const auto remote = raw->remote_endpoint(ec);
  if (!ec) remoteAddress = remote.address().to_string();
}

void WebConnection::Begin() {
  front.live.emplace(this, shared_from_this());
  counted = true;
  ++front.counted;
  Sniff();
}

void WebConnection::Uncount() {
  if (!counted) return;
  counted = false;
  --front.counted;
}

void WebConnection::Abort() {
  if (link) {
    link->PushEnd(WebLink::End::Failed, "server stopping");
    link->Written(SIZE_MAX);
  }
  Shut();
}

void WebConnection::Shut() {
  if (shut) return;
  shut = true;
  Uncount();
  // Forgotten later: this may run inside one of the connection's own handlers.
  asio::post(front.io, [self = shared_from_this()] { self->front.live.erase(self.get()); });
  deadline.cancel();
  boost::system::error_code ignored;
  if (raw) raw->close(ignored);
  if (stream) stream->socket().close(ignored);
  if (ws) beast::get_lowest_layer(*ws).socket().close(ignored);
}

// ---- the first byte: HTTP or a TCP phone ----

void WebConnection::Sniff() {
  deadline.expires_after(front.settings.handshakeTimeout);
  deadline.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    // Also after the first byte came, when both finished in one turn of the loop.
    if (ec || self->shut || !self->raw) return;
    // Most likely a TCP phone that never sent its Hello: it hears why, as it would from its session.
    const net::Frame bye = net::EncodeFrame(net::Bye{net::CloseCode::IdleTimeout, "idle timeout"});
    boost::system::error_code ignored;
    self->raw->non_blocking(true, ignored);
    self->raw->write_some(asio::buffer(*bye), ignored);
    self->Shut();
  });
  WaitFirstByte();
}

void WebConnection::WaitFirstByte() {
  raw->async_wait(asio::socket_base::wait_read, [self = shared_from_this()](boost::system::error_code ec) {
    if (ec || self->shut) return self->Shut();
    unsigned char first = 0;
    const ssize_t n = ::recv(self->raw->native_handle(), &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return self->WaitFirstByte();
    self->deadline.cancel();
    if (n <= 0) return self->Shut();
    if (!StartsLikeHttp(first)) {
      // A phone of the TCP protocol, whose frames start with a length header.
      boost::system::error_code ignored;
      const int fd = self->raw->release(ignored);
      self->raw.reset();
      self->Shut();
      if (fd >= 0) self->front.server.AddPhone(fd, self->thread);
      return;
    }
    self->stream.emplace(std::move(*self->raw));
    self->raw.reset();
    self->ReadRequest();
  });
}

// ---- HTTP ----

void WebConnection::ReadRequest() {
  if (shut || front.stopping) return Shut();
  parser.emplace();
  parser->header_limit(MAX_REQUEST_HEADER_BYTES);
  parser->body_limit(0);  // GET and HEAD only
  stream->expires_after(front.settings.handshakeTimeout);
  http::async_read(*stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
    if (ec || self->shut) return self->Shut();
    self->Answer(self->parser->get());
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
    if (head) answer->body().clear();
    return Respond(answer, keepAlive);
  }
  const auto& acceptEncoding = request[http::field::accept_encoding];
  const auto file = front.files.Find(target, AcceptsGzip({acceptEncoding.data(), acceptEncoding.size()}));
  http::file_body::value_type body;
  beast::error_code ec;
  if (file) body.open(file->path.c_str(), beast::file_mode::scan, ec);
  if (!file || ec) return Respond(TextAnswer(http::status::not_found, version, "not found\n"), keepAlive);
  const auto size = body.size();
  auto fill = [&](auto& answer) {
    answer.set(http::field::content_type, file->contentType);
    answer.set(http::field::cache_control, "no-cache");
    if (file->gzip) answer.set(http::field::content_encoding, "gzip");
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
  response->keep_alive(keepAlive && !front.stopping);
  using Serializer = http::serializer<false, typename Response::body_type, typename Response::fields_type>;
  auto serializer = std::make_shared<Serializer>(*response);
  // The serializer refers to the response: both live until the last write.
  auto keep = std::make_shared<std::pair<std::shared_ptr<Response>, std::shared_ptr<Serializer>>>(response, serializer);
  WriteSome(keep, *serializer, response->keep_alive());
}

template <class Serializer>
void WebConnection::WriteSome(std::shared_ptr<void> keep, Serializer& serializer, bool keepAlive) {
  // A reader that stops taking bytes is cut off after the idle timeout without progress.
  stream->expires_after(front.settings.idleTimeout);
  http::async_write_some(*stream, serializer,
                         [self = shared_from_this(), keep, &serializer, keepAlive](beast::error_code ec, size_t) {
                           if (ec || self->shut) return self->Shut();
                           if (!serializer.is_done()) return self->WriteSome(keep, serializer, keepAlive);
                           if (!keepAlive) {
                             beast::error_code ignored;
                             self->stream->socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                             return self->Shut();
                           }
                           self->ReadRequest();
                         });
}

// ---- WebSocket phone ----

void WebConnection::Upgrade(const Request& request) {
  ws.emplace(std::move(*stream));
  stream.reset();
  beast::get_lowest_layer(*ws).expires_never();
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.handshake_timeout = front.settings.handshakeTimeout;
  timeouts.idle_timeout = websocket::stream_base::none();  // the session's idle timeout rules
  timeouts.keep_alive_pings = false;
  ws->set_option(timeouts);
  // Frames are checked as they arrive against the frame limit, so that an oversized one gets
  // the same Bye as on TCP; this only stops what that check cannot see coming.
  ws->read_message_max(0);
  ws->auto_fragment(false);
  ws->binary(true);
  ws->async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec || self->shut) return self->Shut();
    const size_t inboxLimit = 2 * (self->front.settings.maxFrameBytes + net::FRAME_HEADER_BYTES);
    auto* io = &self->front.io;
    self->link = std::make_shared<WebLink>(self->remoteAddress, inboxLimit, [io, weak = self->weak_from_this()] {
      asio::post(*io, [weak] {
        if (auto connection = weak.lock()) connection->Pump();
      });
    });
    self->Uncount();
    self->front.server.AddWebPhone(self->link, self->thread);
    self->ReadPart();
  });
}

void WebConnection::ReadPart() {
  if (reading || paused || ended || shut) return;
  reading = true;
  ws->async_read_some(asio::buffer(chunk), [self = shared_from_this()](beast::error_code ec, size_t bytes) {
    self->reading = false;
    if (self->shut || self->ended) return;
    if (ec) {
      self->ended = true;
      const bool closed = ec == websocket::error::closed || ec == asio::error::eof;
      const auto end = !closed ? WebLink::End::Failed : self->message.empty() ? WebLink::End::Closed : WebLink::End::Truncated;
      self->link->PushEnd(end, ec.message());
      return;
    }
    self->OnPart(bytes);
  });
}

void WebConnection::OnPart(size_t bytes) {
  auto fail = [&](WebLink::End end, std::string detail) {
    ended = true;
    link->PushEnd(end, std::move(detail));
  };
  if (message.empty() && ws->got_text()) return fail(WebLink::End::Malformed, "text message");
  message.append(chunk.data(), bytes);
  if (message.size() >= net::FRAME_HEADER_BYTES) {
    const size_t announced = HeaderSize(message);
    if (announced > front.settings.maxFrameBytes) return fail(WebLink::End::TooLarge, "frame too large");
    if (message.size() > net::FRAME_HEADER_BYTES + announced) return fail(WebLink::End::Malformed, "message longer than its frame");
  }
  if (ws->is_message_done()) {
    if (message.size() < net::FRAME_HEADER_BYTES || message.size() != net::FRAME_HEADER_BYTES + HeaderSize(message)) {
      return fail(WebLink::End::Malformed, "message shorter than its frame");
    }
    std::string payload = message.substr(net::FRAME_HEADER_BYTES);
    message.clear();
    if (!link->PushPayload(std::move(payload))) paused = true;
  }
  ReadPart();
}

void WebConnection::Pump() {
  if (!link || shut) return;
  auto taken = link->TakeForWeb();
  for (auto& frame : taken.frames) outgoing.push_back(std::move(frame));
  if (taken.close && !closeWanted) {
    closeWanted = true;
    // A phone that reads nothing must not hold its socket open with frames it never takes.
    deadline.expires_after(CLOSE_LINGER);
    deadline.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (!ec) self->Shut();
    });
  }
  if (taken.resume) {
    paused = false;
    ReadPart();
  }
  WriteNext();
}

void WebConnection::WriteNext() {
  if (writing || closing || shut) return;
  if (outgoing.empty()) {
    if (closeWanted) CloseWebSocket();
    return;
  }
  writing = true;
  net::Frame frame = outgoing.front();
  ws->async_write(asio::buffer(*frame), [self = shared_from_this(), frame](beast::error_code ec, size_t) {
    self->writing = false;
    self->outgoing.pop_front();
    if (ec) {
      // Nothing more will be written: the session must not wait for it.
      size_t left = frame->size();
      for (const auto& f : self->outgoing) left += f->size();
      self->outgoing.clear();
      if (!self->ended) {
        self->ended = true;
        self->link->PushEnd(WebLink::End::Failed, ec.message());
      }
      self->link->Written(left);
      return self->Shut();
    }
    self->link->Written(frame->size());
    self->WriteNext();
  });
}

void WebConnection::CloseWebSocket() {
  closing = true;
  ws->async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) { self->Shut(); });
}

}  // namespace coil::server::web
