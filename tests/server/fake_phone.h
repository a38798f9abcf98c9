#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/participant.h"
#include "protocol/codec.h"

namespace coil::server::testing {

// A participant that decodes and keeps whatever the rooms send it.
struct FakePhone final : Participant {
  struct Received {
    std::chrono::milliseconds delay;
    net::ServerMessage message;
  };

  void Deliver(const net::Frame& frame, std::chrono::milliseconds delay) override {
    auto message = net::DecodeServerMessage(std::string_view(*frame).substr(net::FRAME_HEADER_BYTES));
    if (message) received.push_back({delay, std::move(*message)});
  }
  void Close(net::CloseCode code, std::string_view) override { closed = code; }

  template <class M>
  std::vector<M> All() const {
    std::vector<M> out;
    for (const Received& r : received) {
      if (auto* m = std::get_if<M>(&r.message)) out.push_back(*m);
    }
    return out;
  }
  template <class M>
  std::optional<M> Last() const {
    auto all = All<M>();
    if (all.empty()) return std::nullopt;
    return all.back();
  }

  std::vector<Received> received;
  std::optional<net::CloseCode> closed;
};

}  // namespace coil::server::testing
