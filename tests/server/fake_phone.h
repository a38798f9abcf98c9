#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/participant.h"
#include "protocol/codec.h"

namespace coil::server::testing {

// A participant that decodes and keeps whatever the rooms send it. With a capacity it plays a
// phone too slow to read: past that many frames it refuses every delivery.
struct FakePhone final : Participant {
  bool Deliver(const net::Frame& frame) override {
    if (received.size() >= capacity) {
      refused = true;
      return false;
    }
    auto message = net::DecodeServerMessage(std::string_view(*frame).substr(net::FRAME_HEADER_BYTES));
    if (message) received.push_back(std::move(*message));
    return true;
  }
  void Close(net::CloseCode code, std::string_view why) override {
    closed = code;
    reason = why;
  }

  template <class M>
  std::vector<M> All() const {
    std::vector<M> out;
    for (const net::ServerMessage& r : received) {
      if (auto* m = std::get_if<M>(&r)) out.push_back(*m);
    }
    return out;
  }
  template <class M>
  std::optional<M> Last() const {
    auto all = All<M>();
    if (all.empty()) return std::nullopt;
    return all.back();
  }

  size_t capacity = std::numeric_limits<size_t>::max();
  bool refused = false;
  std::vector<net::ServerMessage> received;
  std::optional<net::CloseCode> closed;
  std::string reason;
};

}  // namespace coil::server::testing
