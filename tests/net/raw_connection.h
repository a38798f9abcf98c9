#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/codec.h"

namespace coil::net::testing {

// A hand-driven TCP connection to the server, for sending what no real phone would and for
// reading what the server says back.
class RawConnection {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RawConnection(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "connect failed";
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void Send(std::string_view bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // For streams the server may cut off: false once it no longer takes everything.
  bool TrySend(std::string_view bytes) {
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  void EndSending() { shutdown(fd_, SHUT_WR); }
  int Fd() const { return fd_; }

  // Reads whatever arrives within `wait`, then whatever is there without waiting; true once the
  // server has closed the stream.
  bool ReadSome(Clock::duration wait) {
    pollfd p{fd_, POLLIN, 0};
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    while (!closed && poll(&p, 1, std::max(ms, 0)) > 0) {
      ms = 0;
      char buffer[4096];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed = true;
        break;
      }
      reader_.Feed({buffer, static_cast<size_t>(n)});
      while (auto payload = reader_.Next()) {
        if (auto m = DecodeServerMessage(*payload)) received.push_back(std::move(*m));
      }
    }
    return closed;
  }

  template <class M>
  const M* Find() const {
    for (const ServerMessage& m : received) {
      if (auto* found = std::get_if<M>(&m)) return found;
    }
    return nullptr;
  }
  template <class M>
  bool WaitFor(Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!Find<M>() && !closed && Clock::now() < deadline) ReadSome(deadline - Clock::now());
    return Find<M>() != nullptr;
  }
  // Reads until the server closes, at most until the deadline; the Bye, if one came.
  std::optional<Bye> WaitForClose(Clock::duration timeout = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + timeout;
    while (!closed && Clock::now() < deadline) ReadSome(deadline - Clock::now());
    if (const Bye* bye = Find<Bye>()) return *bye;
    return std::nullopt;
  }

  bool closed = false;
  std::vector<ServerMessage> received;

 private:
  int fd_;
  FrameReader reader_{1 << 20};
};

}  // namespace coil::net::testing
