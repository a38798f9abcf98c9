/*
 * Implements the test clients on Boost.Beast with blocking calls. A WsPhone connects and upgrades
 * in its constructor, and each read takes one WebSocket message, checks that it holds exactly one
 * frame, and adds the decoded message to `received`, which the Find and WaitFor templates search.
 * HttpRequest opens its own connection, sends one request and returns the parsed answer. Network
 * errors do not throw: they show as ok() being false, as `closed`, or as status 0.
 */
#include "ws_phone.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace coil::net::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Blocking reads give up after `timeout`, so a server that never answers fails the test instead
// of hanging it.
void SetReadTimeout(tcp::socket& socket, std::chrono::milliseconds timeout) {
  timeval tv{};
  // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

tcp::endpoint Loopback(uint16_t port) { return {asio::ip::make_address("127.0.0.1"), port}; }

}  // namespace

// The context is declared first because the stream is built on it and must be destroyed before it.
// It is never run, as all operations are synchronous.
struct WsPhone::Impl {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
};

WsPhone::WsPhone(uint16_t port) : impl(std::make_unique<Impl>()) {
  beast::error_code ec;
  impl->ws.next_layer().connect(Loopback(port), ec);
  if (ec) return;
  SetReadTimeout(impl->ws.next_layer(), std::chrono::seconds(10));
  impl->ws.handshake("127.0.0.1:" + std::to_string(port), "/ws", ec);
  upgraded = !ec;
  impl->ws.binary(true);
}

// Closes the TCP socket without a WebSocket close handshake, so to the server the phone looks like
// a lost connection. Defined here because the unique_ptr needs the complete Impl to delete it.
WsPhone::~WsPhone() {
  beast::error_code ignored;
  impl->ws.next_layer().close(ignored);
}

void WsPhone::SendBinary(std::string_view bytes) {
  beast::error_code ec;
  impl->ws.binary(true);
  // The error is dropped: the server may already have closed the connection on purpose, and the
  // test learns that by reading.
  impl->ws.write(asio::buffer(bytes.data(), bytes.size()), ec);
}

void WsPhone::SendText(std::string_view text) {
  beast::error_code ec;
  impl->ws.text(true);
  impl->ws.write(asio::buffer(text.data(), text.size()), ec);
  impl->ws.binary(true);
}

bool WsPhone::ReadOne(std::chrono::milliseconds timeout) {
  SetReadTimeout(impl->ws.next_layer(), timeout);
  beast::flat_buffer buffer;
  beast::error_code ec;
  impl->ws.read(buffer, ec);
  if (ec) {
    // A timeout leaves the stream unusable as well; either way nothing more comes.
    closed = true;
    return false;
  }
  const std::string bytes = beast::buffers_to_string(buffer.data());
  // A new reader for each message, so leftover bytes cannot complete a frame in the next one. Its
  // limit is 16 MiB.
  FrameReader reader(1 << 24);
  reader.Feed(bytes);
  auto payload = reader.Next();
  // Bad are a frame cut short, bytes after the first frame (two frames in one message leave the
  // second pending) and a text message. The result is still true, because the connection can be
  // read further.
  if (!payload || reader.Pending() != 0 || impl->ws.got_text()) {
    badFrame = true;
    return true;
  }
  // A frame that does not decode is dropped without setting badFrame.
  if (auto m = DecodeServerMessage(*payload)) received.push_back(std::move(*m));
  return true;
}

std::optional<Bye> WsPhone::WaitForClose(std::chrono::milliseconds timeout) {
  while (!closed && ReadOne(timeout)) {
  }
  // Also finds a Bye that an earlier wait had already read.
  if (const Bye* bye = Find<Bye>()) return *bye;
  return std::nullopt;
}

HttpAnswer HttpRequest(uint16_t port, std::string_view method, std::string_view target,
                       const std::map<std::string, std::string>& headers) {
  asio::io_context io;
  tcp::socket socket(io);
  HttpAnswer answer;
  beast::error_code ec;
  socket.connect(Loopback(port), ec);
  if (ec) return answer;
  SetReadTimeout(socket, std::chrono::seconds(10));
  http::request<http::empty_body> request(http::string_to_verb({method.data(), method.size()}), {target.data(), target.size()}, 11);
  request.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) request.set(name, value);
  http::write(socket, request, ec);
  if (ec) return answer;
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Well above the 3 MiB file that the tests fetch.
  parser.body_limit(64 * 1024 * 1024);
  // An answer to HEAD announces a length but carries no body; without this the parser would wait
  // for bytes that never come.
  parser.skip(method == "HEAD");
  http::read(socket, buffer, parser, ec);
  if (ec) return answer;
  const auto& response = parser.get();
  answer.status = static_cast<int>(response.result_int());
  for (const auto& field : response) {
    std::string name(field.name_string());
    // The cast to unsigned char matters because tolower is undefined for negative values. If a
    // header is repeated, the last one wins.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers[name] = std::string(field.value());
  }
  answer.body = response.body();
  return answer;
}

}  // namespace coil::net::testing
