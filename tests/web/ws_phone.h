#pragma once

// A hand-driven WebSocket phone and a plain HTTP client, for tests against coilrush-server --web.
// Boost.Beast stays in ws_phone.cpp: its Asio must not meet the standalone one in a test file.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/codec.h"

namespace coil::net::testing {

class WsPhone {
 public:
  // Connects and upgrades at /ws; `ok()` tells whether the upgrade was accepted.
  explicit WsPhone(uint16_t port);
  ~WsPhone();
  bool ok() const { return upgraded; }

  // One binary message: a whole frame as the TCP protocol writes it, or anything else.
  void SendBinary(std::string_view bytes);
  void SendText(std::string_view text);
  // Sends the frame of a message.
  void Send(const ClientMessage& message) { SendBinary(*EncodeFrame(message)); }

  // Reads messages until one of type M came (true), the connection closed or the deadline passed.
  template <class M>
  bool WaitFor(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    while (!Find<M>() && !closed && ReadOne(timeout)) {
    }
    return Find<M>() != nullptr;
  }
  // The first message of type M that `match` takes, reading on for it up to the deadline.
  template <class M, class Match>
  const M* WaitFor(Match match, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    while (true) {
      for (const ServerMessage& m : received) {
        if (auto* found = std::get_if<M>(&m); found && match(*found)) return found;
      }
      if (closed || !ReadOne(timeout)) return nullptr;
    }
  }
  template <class M>
  const M* Find() const {
    for (const ServerMessage& m : received) {
      if (auto* found = std::get_if<M>(&m)) return found;
    }
    return nullptr;
  }
  // Reads until the server closes; the Bye, if one came.
  std::optional<Bye> WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  std::vector<ServerMessage> received;
  bool closed = false;
  bool badFrame = false;  // a message from the server that was not one whole frame

 private:
  // One message within `timeout`; false on close or timeout.
  bool ReadOne(std::chrono::milliseconds timeout);

  struct Impl;
  std::unique_ptr<Impl> impl;
  bool upgraded = false;
};

struct HttpAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

// One request on a fresh connection; the target is sent as given, unnormalised.
HttpAnswer HttpRequest(uint16_t port, std::string_view method, std::string_view target,
                       const std::map<std::string, std::string>& headers = {});

}  // namespace coil::net::testing
