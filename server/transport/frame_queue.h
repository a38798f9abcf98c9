#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "protocol/codec.h"

namespace coil::net {

// Frames waiting to be written, oldest first: a ring that keeps its storage between bursts, so
// queueing a delivery allocates nothing in the steady state, and gives it back when a burst was
// large, so an idle connection holds nothing.
class FrameQueue {
 public:
  FrameQueue() = default;
  FrameQueue(FrameQueue&& other) noexcept { *this = std::move(other); }
  FrameQueue& operator=(FrameQueue&& other) noexcept {
    ring = std::move(other.ring);
    head = std::exchange(other.head, 0);
    count = std::exchange(other.count, 0);
    bytes = std::exchange(other.bytes, 0);
    other.ring.clear();
    return *this;
  }

  bool Empty() const { return count == 0; }
  size_t Size() const { return count; }
  size_t Bytes() const { return bytes; }
  const Frame& At(size_t i) const { return ring[(head + i) % ring.size()]; }

  void Push(Frame frame) {
    if (count == ring.size()) Grow();
    bytes += frame->size();
    ring[(head + count) % ring.size()] = std::move(frame);
    ++count;
  }
  void Pop() {
    bytes -= ring[head]->size();
    ring[head].reset();
    head = (head + 1) % ring.size();
    if (--count == 0) {
      head = 0;
      if (ring.size() > KEEP) std::vector<Frame>().swap(ring);
    }
  }
  void Clear() {
    while (!Empty()) Pop();
  }

 private:
  static constexpr size_t KEEP = 64;  // slots kept while empty

  void Grow() {
    std::vector<Frame> bigger(ring.empty() ? 8 : ring.size() * 2);
    for (size_t i = 0; i < count; ++i) bigger[i] = std::move(ring[(head + i) % ring.size()]);
    ring.swap(bigger);
    head = 0;
  }

  std::vector<Frame> ring;
  size_t head = 0;
  size_t count = 0;
  size_t bytes = 0;
};

}  // namespace coil::net
