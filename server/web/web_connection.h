#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "core/server_settings.h"
#include "core/web_link.h"
#include "protocol/codec.h"
#include "web/static_files.h"
#include "web/web_front.h"

namespace coil::server::web {

class WebConnection;

// What the web front's connections share; touched on the web front's thread only.
struct FrontState {
  FrontState(const ServerSettings& settings, RoomServer& server, WebFront::Log log)
      : settings(settings), server(server), files(settings.webDir), log(std::move(log)) {}

  const ServerSettings& settings;
  RoomServer& server;
  StaticFiles files;
  WebFront::Log log;
  boost::asio::io_context io{1};
  // Every connection, kept alive here until it is shut.
  std::unordered_map<WebConnection*, std::shared_ptr<WebConnection>> live;
  // Connections still waiting for their first byte or asking for files, against maxConnections;
  // phones count in the room service instead.
  size_t counted = 0;
  bool stopping = false;
};

// One connection the web front took: first the wait for its first byte, then HTTP requests
// (keep-alive), and after an upgrade at /ws a WebSocket phone whose messages each carry one
// whole frame of the TCP protocol, length header included.
class WebConnection : public std::enable_shared_from_this<WebConnection> {
 public:
  WebConnection(FrontState& front, boost::asio::ip::tcp::socket socket, int thread);
  // Registers with the front and waits for the first byte.
  void Begin();
  // Closes at once (the front is stopping).
  void Abort();

 private:
  using Request = boost::beast::http::request<boost::beast::http::empty_body>;
  void Sniff();
  void WaitFirstByte();
  void ReadRequest();
  void Answer(const Request& request);
  template <class Response>
  void Respond(std::shared_ptr<Response> response, bool keepAlive);
  template <class Serializer>
  void WriteSome(std::shared_ptr<void> keep, Serializer& serializer, bool keepAlive);
  void Upgrade(const Request& request);
  void ReadPart();
  void OnPart(size_t bytes);
  void Pump();
  void WriteNext();
  void CloseWebSocket();
  void Shut();
  void Uncount();

  FrontState& front_;
  const int thread_;
  std::optional<boost::asio::ip::tcp::socket> raw_;  // while sniffing
  std::optional<boost::beast::tcp_stream> stream_;   // while HTTP
  std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
  boost::asio::steady_timer deadline_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  std::string remoteAddress_;
  // WebSocket phone
  std::shared_ptr<WebLink> link_;
  std::string message_;                  // the frame being read
  std::array<char, 16 * 1024> chunk_{};  // read scratch
  std::deque<net::Frame> outgoing_;
  bool reading_ = false;
  bool paused_ = false;   // the session's inbox is full
  bool ended_ = false;    // the end was reported to the session
  bool writing_ = false;
  bool closeWanted_ = false;
  bool closing_ = false;
  bool shut_ = false;
  bool counted_ = false;
};

}  // namespace coil::server::web
