#include "transport/framed_stream.h"

#include <algorithm>
#include <utility>

#include <asio/buffer.hpp>
#include <asio/post.hpp>

namespace coil::net {

namespace {

// Frames gathered into one write.
constexpr size_t MAX_GATHER = 64;
// Bytes read from one socket before other sockets get their turn.
constexpr size_t MAX_READ_PER_TURN = 256 * 1024;

// The first `count` buffers of an array, as asio's buffer sequence.
struct Gathered {
  using value_type = asio::const_buffer;
  using const_iterator = const asio::const_buffer*;
  const asio::const_buffer* first;
  const asio::const_buffer* last;
  const_iterator begin() const { return first; }
  const_iterator end() const { return last; }
};

}  // namespace

FramedStream::FramedStream(StreamThread& thread, asio::ip::tcp::socket socket, size_t maxPayloadBytes)
    : thread(thread), socket(std::move(socket)), reader(maxPayloadBytes) {}

FramedStream::FramedStream(StreamThread& thread, Detached d)
    : thread(thread),
      socket(thread.io, d.protocol, d.fd),
      reader(std::move(d.reader)),
      queue(std::move(d.queue)),
      writtenOfFront(d.writtenOfFront) {}

FramedStream::Detached FramedStream::Detach() {
  Detached d;
  asio::error_code ec;
  d.protocol = socket.local_endpoint(ec).protocol();
  // Pending waits end with operation_aborted; their handlers see the stream shut.
  shut = true;
  reading = false;
  d.fd = socket.release(ec);
  if (ec) d.fd = -1;
  d.reader = std::move(reader);
  d.queue = std::move(queue);
  d.writtenOfFront = std::exchange(writtenOfFront, 0);
  return d;
}

void FramedStream::Start(Owner& o, std::weak_ptr<void> l) {
  owner = &o;
  life = std::move(l);
  asio::error_code ignored;
  socket.non_blocking(true, ignored);
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  reading = true;
  if (!queue.Empty() && !flushScheduled) {
    flushScheduled = true;
    thread.flushes.Schedule(life.lock(), *this);
  }
  // Frames a detached stream brought along go first.
  const auto result = reader.Consume({}, [&](std::string_view payload) { return owner->OnPayload(payload) && reading && !shut; });
  if (result != FrameReader::Consumed::All) return;
  // Bytes may already be waiting (a phone that sent Hello with its connect).
  ReadAll();
}

void FramedStream::WaitReadable() {
  if (!reading || shut) return;
  // A wait, not a read into a buffer of the stream's own: either costs one system call per
  // message in asio 1.22 (the wait re-arms epoll; a read is followed by a speculative one that
  // fails with EAGAIN), measured alike, and the wait needs no buffer in every idle connection.
  // ReadAll stops at the short read that empties the socket.
  socket.async_wait(asio::socket_base::wait_read, [this, keep = life.lock()](asio::error_code ec) {
    if (shut || !reading) return;
    if (ec) {
      if (ec != asio::error::operation_aborted) FailOn(ec);
      return;
    }
    ReadAll();
  });
}

bool FramedStream::Take(std::string_view bytes) {
  const auto result = reader.Consume(bytes, [&](std::string_view payload) { return owner->OnPayload(payload) && reading && !shut; });
  if (result == FrameReader::Consumed::TooLarge) {
    Fail(End::TooLarge, "frame too large");
    return false;
  }
  return result == FrameReader::Consumed::All;
}

void FramedStream::FailOn(const asio::error_code& ec) {
  if (ec == asio::error::eof) {
    Fail(reader.Pending() > 0 ? End::Truncated : End::Closed, "connection closed by the peer");
  } else {
    Fail(End::Failed, ec.message());
  }
}

void FramedStream::ReadAll() {
  size_t taken = 0;
  while (reading && !shut) {
    asio::error_code ec;
    const size_t n = socket.read_some(asio::buffer(thread.scratch.bytes), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) break;
    if (ec) {
      FailOn(ec);
      return;
    }
    if (!Take({thread.scratch.bytes.data(), n})) return;
    // A short read emptied the socket: new bytes raise a new edge, so no read to hear EAGAIN.
    if (n < thread.scratch.bytes.size()) break;
    taken += n;
    if (taken >= MAX_READ_PER_TURN) {
      // Fair to the others: come back after them, with what is left still in the socket.
      asio::post(thread.io, [this, keep = life.lock()] { ReadAll(); });
      return;
    }
  }
  WaitReadable();
}

void FramedStream::Send(Frame frame) {
  if (shut) return;
  queue.Push(std::move(frame));
  if (flushScheduled || waitingWritable) return;
  flushScheduled = true;
  thread.flushes.Schedule(life.lock(), *this);
}

void FramedStream::Flush() {
  flushScheduled = false;
  if (shut || waitingWritable) return;
  while (!queue.Empty()) {
    std::array<asio::const_buffer, MAX_GATHER> buffers;
    const size_t count = std::min(queue.Size(), MAX_GATHER);
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
      const std::string& bytes = *queue.At(i);
      const size_t skip = i == 0 ? writtenOfFront : 0;
      buffers[i] = asio::buffer(bytes.data() + skip, bytes.size() - skip);
      total += bytes.size() - skip;
    }
    asio::error_code ec;
    const size_t n = socket.write_some(Gathered{buffers.data(), buffers.data() + count}, ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      WaitWritable();
      return;
    }
    if (ec) {
      Fail(End::Failed, ec.message());
      return;
    }
    size_t done = n + writtenOfFront;
    while (!queue.Empty() && done >= queue.At(0)->size()) {
      done -= queue.At(0)->size();
      queue.Pop();
    }
    writtenOfFront = done;
    if (n < total) {
      WaitWritable();  // the socket is full
      return;
    }
  }
  // A stream refused before it started (server full) has nobody to tell.
  if (owner) owner->OnFlushed();
}

void FramedStream::WaitWritable() {
  waitingWritable = true;
  socket.async_wait(asio::socket_base::wait_write, [this, keep = life.lock()](asio::error_code ec) {
    waitingWritable = false;
    if (shut) return;
    if (ec) {
      if (ec != asio::error::operation_aborted) Fail(End::Failed, ec.message());
      return;
    }
    Flush();
  });
}

void FramedStream::Shut() {
  if (shut) return;
  shut = true;
  reading = false;
  queue.Clear();
  asio::error_code ignored;
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

void FramedStream::Fail(End end, std::string_view detail) {
  if (shut || ended) return;
  ended = true;
  reading = false;
  // A broken socket is closed at once; after a bad or cut-off stream the owner may still say why.
  if (end == End::Failed) Shut();
  if (owner) owner->OnStreamEnd(end, detail);
}

}  // namespace coil::net
