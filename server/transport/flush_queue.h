#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <asio/io_context.hpp>

namespace coil::net {

// A stream that writes what it has queued when its thread's flush comes round.
class Flushable {
 public:
  virtual void Flush() = 0;

 protected:
  ~Flushable() = default;
};

// Gathers the streams that got frames during one pass of an I/O thread's loop and writes each
// once, after the handlers that were ready have run: a call relayed to four phones in a burst of
// many becomes one gathered write per phone, not one per frame. One per I/O thread.
class FlushQueue {
 public:
  explicit FlushQueue(asio::io_context& io) : io(io) {}
  // `keep` holds the stream's owner alive until the flush.
  void Schedule(std::shared_ptr<void> keep, Flushable& stream);

 private:
  void Run();

  asio::io_context& io;
  std::vector<std::pair<std::shared_ptr<void>, Flushable*>> pending;
  std::vector<std::pair<std::shared_ptr<void>, Flushable*>> running;
  bool posted = false;
};

}  // namespace coil::net
