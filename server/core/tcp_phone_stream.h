#pragma once

#include "core/event_loop.h"
#include "core/phone_stream.h"
#include "transport/flush_queue.h"
#include "transport/frame_queue.h"

namespace coil::server {

// A phone on a raw TCP connection, in its I/O thread's epoll set from start to close. Reading:
// on each edge, everything the socket holds is read into the thread's scratch and each whole
// payload handed over in place, up to the short read that empties it. Writing: queued frames go
// out with gathered writes once per pass of the loop, and wait for the next edge when the socket
// is full. Registered once, so neither costs an epoll_ctl.
class TcpPhoneStream final : public PhoneStream, public net::Flushable, public EventLoop::Watcher {
 public:
  // Takes the descriptor of an accepted connection.
  TcpPhoneStream(IoThread& thread, int fd);
  ~TcpPhoneStream() override;

  void Start(Owner& owner, std::weak_ptr<void> life) override;
  void Send(net::Frame frame) override;
  size_t QueuedBytes() const override { return queue_.Bytes(); }
  void StopReading() override { reading_ = false; }
  void Shut() override;
  bool IsShut() const override { return shut_; }
  std::string RemoteAddress() const override;
  Rebuild Detach() override;

  void Flush() override;
  void OnReady(uint32_t events) override;

 private:
  // What a stream on its way to another thread carries along.
  struct InFlight {
    int fd = -1;
    net::FrameReader reader{0};
    net::FrameQueue queue;
    size_t writtenOfFront = 0;
  };
  TcpPhoneStream(IoThread& thread, InFlight moved);

  void ReadAll();
  bool Take(std::string_view bytes);
  void Fail(End end, std::string_view detail);
  void ScheduleFlush();

  IoThread& thread_;
  int fd_;
  net::FrameReader reader_;
  net::FrameQueue queue_;
  size_t writtenOfFront_ = 0;  // bytes of the oldest frame already written
  Owner* owner_ = nullptr;
  std::weak_ptr<void> life_;
  bool watched_ = false;
  bool reading_ = false;
  bool flushScheduled_ = false;
  bool waitingWritable_ = false;  // the socket was full: the next edge writes on
  bool ended_ = false;            // OnStreamEnd reported
  bool peerEnded_ = false;        // an edge said the peer closed or the socket failed
  bool shut_ = false;
};

}  // namespace coil::server
