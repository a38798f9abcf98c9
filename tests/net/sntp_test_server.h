/*
 * Runs an asio loop on its own thread and builds each reply from the request's transmit stamp,
 * altered to suit the chosen behaviour. One receive is outstanding at a time: the handler counts,
 * replies and only then arms the next, so the shared buffer and sender address are not overwritten
 * during a reply.
 */
#pragma once

// A small SNTP server on a free loopback UDP port for one test: answers every request with the
// time the test chose, or behaves as a broken server would.

#include <atomic>
#include <chrono>
#include <thread>

#include <asio.hpp>

#include "backends/net/sntp_packet.h"

namespace coil::net::testing {

class SntpTestServer {
 public:
  enum class Behaviour { Answer, Silent, Refuse, Unsynchronised, ForgedThenAnswer, ClientMode };

  SntpTestServer(std::chrono::system_clock::time_point time, Behaviour behaviour)
      : time_(time), behaviour_(behaviour), socket_(io_, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    // Queued before the thread starts, because io_.run() returns at once when it has no work.
    Receive();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~SntpTestServer() {
    // Without the stop, the pending receive would keep run() going and the join would never
    // return.
    io_.stop();
    thread_.join();
  }

  std::uint16_t Port() const { return socket_.local_endpoint().port(); }
  int Requests() const { return requests_.load(); }

 private:
  void Receive() {
    socket_.async_receive_from(asio::buffer(in_), from_, [this](asio::error_code ec, size_t size) {
      if (ec) return;
      // Counted before parsing, so malformed and unanswered requests are included.
      ++requests_;
      if (auto request = ParseSntp(in_.data(), size); request && behaviour_ != Behaviour::Silent) {
        SntpAnswer answer;
        answer.originate = request->transmit;
        answer.receive = answer.transmit = ToNtpTimestamp(time_);
        if (behaviour_ == Behaviour::Refuse) answer.stratum = 0;
        if (behaviour_ == Behaviour::Unsynchronised) answer.leap = 3;
        if (behaviour_ == Behaviour::ClientMode) answer.mode = 3;
        if (behaviour_ == Behaviour::ForgedThenAnswer) {
          SntpAnswer forged = answer;
          // Flips the lowest bit, so the echo is wrong by the smallest possible step.
          forged.originate.fraction ^= 1;
          forged.transmit = forged.receive = ToNtpTimestamp(time_ + std::chrono::hours(100));
          Send(forged);
        }
        Send(answer);
      }
      Receive();
    });
  }
  void Send(const SntpAnswer& answer) {
    const SntpBytes bytes = MakeSntpAnswer(answer);
    asio::error_code ignored;
    socket_.send_to(asio::buffer(bytes), from_, 0, ignored);
  }

  std::chrono::system_clock::time_point time_;
  Behaviour behaviour_;
  asio::io_context io_;
  asio::ip::udp::socket socket_;
  asio::ip::udp::endpoint from_;
  std::array<std::uint8_t, 512> in_{};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace coil::net::testing
