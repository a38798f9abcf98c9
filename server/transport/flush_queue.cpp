#include "transport/flush_queue.h"

#include <asio/post.hpp>


namespace coil::net {

void FlushQueue::Schedule(std::shared_ptr<void> keep, Flushable& stream) {
  pending.emplace_back(std::move(keep), &stream);
  if (posted) return;
  posted = true;
  asio::post(io, [this] { Run(); });
}

void FlushQueue::Run() {
  posted = false;
  // Swapped, so streams scheduled while flushing (a failed write reported to a room) go next pass.
  running.swap(pending);
  for (auto& [keep, stream] : running) stream->Flush();
  running.clear();
}

}  // namespace coil::net
