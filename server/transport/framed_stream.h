#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include <asio/ip/tcp.hpp>

#include "protocol/codec.h"
#include "transport/flush_queue.h"
#include "transport/frame_queue.h"
#include "transport/stream_end.h"

namespace coil::net {

// Where a thread's streams read to: they keep only the partial frame a read leaves behind, so an
// idle connection holds no buffer. One per I/O thread.
struct ReadScratch {
  std::array<char, 64 * 1024> bytes;
};

// What an I/O thread gives its streams.
struct StreamThread {
  explicit StreamThread(asio::io_context& io) : io(io), flushes(io) {}
  asio::io_context& io;
  FlushQueue flushes;
  ReadScratch scratch;
};

// A TCP connection that carries length-prefixed frames, used by coilrush-server's sessions and
// by the phone's connection alike. Reading: when the socket is readable, everything it holds is
// read into the thread's scratch and each whole payload handed to the owner in place. Writing:
// queued frames go out with gathered non-blocking writes, once per pass of the loop
// (FlushQueue), waiting for the socket only when it is full. Everything runs on the stream's
// thread; nothing here is thread-safe.
class FramedStream final : public Flushable {
 public:
  using End = StreamEnd;

  class Owner {
   public:
    virtual ~Owner() = default;
    // One whole payload, valid during the call. False: stop reading (the owner is closing).
    virtual bool OnPayload(std::string_view payload) = 0;
    // The peer closed the stream, cut it inside a frame, announced an oversized frame, or the
    // socket failed (reading or writing). Reported once; reading has stopped. After Failed the
    // stream is shut; otherwise frames may still be sent (a Bye saying why) before Shut().
    virtual void OnStreamEnd(End end, std::string_view detail) = 0;
    // Everything queued has been written.
    virtual void OnFlushed() {}
  };

  // A stream taken off its thread with everything in flight, to go on on another.
  struct Detached {
    int fd = -1;
    asio::ip::tcp protocol = asio::ip::tcp::v4();
    FrameReader reader{0};
    FrameQueue queue;
    size_t writtenOfFront = 0;
  };

  FramedStream(StreamThread& thread, asio::ip::tcp::socket socket, size_t maxPayloadBytes);
  // Goes on with a detached stream on this thread.
  FramedStream(StreamThread& thread, Detached detached);

  // `life` keeps the owner alive while a wait of the stream is pending. Frames left in the
  // reader (a detached stream's) are handed over first.

  void Start(Owner& owner, std::weak_ptr<void> life);
  // Queues a frame for the next flush.
  void Send(Frame frame);
  size_t QueuedBytes() const { return queue.Bytes(); }
  bool Idle() const { return queue.Empty(); }
  // Writes what the socket takes now; FlushQueue calls it. Safe to call at any time.
  void Flush() override;
  // Stops reading; queued frames still go out (when the socket takes them).
  void StopReading() { reading = false; }
  // Closes the socket at once; nothing more is reported.
  void Shut();
  // Takes the socket and what is in flight off this thread; the stream is then shut. Call only
  // from a handler that is not the stream's own (a posted one).
  Detached Detach();
  bool IsShut() const { return shut; }

  asio::ip::tcp::socket& Socket() { return socket; }
  const asio::ip::tcp::socket& Socket() const { return socket; }

 private:
  void WaitReadable();
  void WaitWritable();
  void ReadAll();
  // Hands whole payloads over; false when reading stopped or the stream failed.
  bool Take(std::string_view bytes);
  void FailOn(const asio::error_code& ec);
  void Fail(End end, std::string_view detail);

  StreamThread& thread;
  asio::ip::tcp::socket socket;
  FrameReader reader;
  FrameQueue queue;
  size_t writtenOfFront = 0;  // bytes of the oldest frame already written
  Owner* owner = nullptr;
  std::weak_ptr<void> life;
  bool reading = false;
  bool flushScheduled = false;
  bool waitingWritable = false;
  bool ended = false;  // OnStreamEnd reported
  bool shut = false;
};

}  // namespace coil::net
