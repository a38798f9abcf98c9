#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "protocol/codec.h"
#include "transport/stream_end.h"

namespace coil::server {

// The mailbox between a WebSocket phone's connection, on the web front's thread, and its session,
// on the I/O thread of its room. Payloads go one way, frames the other; each side is woken
// (a post to its own loop) when the other left it something. Bounded both ways: the web side
// stops reading while the inbox is full, and the session drops a phone whose frames pile up.
class WebLink {
 public:
  using Wake = std::function<void()>;
  using End = net::StreamEnd;

  // `inboxLimit`: payload bytes held for the session before the web side stops reading.
  WebLink(std::string remoteAddress, size_t inboxLimit, Wake webWake)
      : remoteAddress_(std::move(remoteAddress)), inboxLimit_(inboxLimit), webWake_(std::move(webWake)) {}

  const std::string& RemoteAddress() const { return remoteAddress_; }

  // ---- the web side ----
  // False when the inbox is full: read nothing more until TakeForWeb says to resume.
  bool PushPayload(std::string payload);
  // The connection ended; reported once, after the payloads before it.
  void PushEnd(End end, std::string detail);
  struct ForWeb {
    std::deque<net::Frame> frames;
    bool close = false;   // write what is queued, then close
    bool resume = false;  // reading may go on
  };
  ForWeb TakeForWeb();
  // Frames of `bytes` are written (or, the connection gone, never will be).
  void Written(size_t bytes);

  // ---- the session side ----
  // `wake` runs Drain on the session's thread; nothing is woken while detached.
  void Attach(Wake wake);
  void Detach();
  std::optional<std::string> PopPayload();
  bool HasPayload();
  std::optional<std::pair<End, std::string>> TakeEnd();
  // True once, after WatchFlush, when everything queued has been written.
  bool TakeFlushed();
  void WatchFlush();
  void Send(net::Frame frame);
  size_t QueuedBytes();
  void Close();

 private:
  void WakeSession();  // with the lock held
  void WakeWeb();      // with the lock held

  const std::string remoteAddress_;
  const size_t inboxLimit_;
  const Wake webWake_;
  std::mutex mutex_;
  std::deque<std::string> inbox_;
  size_t inboxBytes_ = 0;
  bool webPaused_ = false;
  bool resume_ = false;
  std::optional<std::pair<End, std::string>> end_;
  std::deque<net::Frame> outbox_;
  size_t queuedBytes_ = 0;  // in the outbox or being written
  bool watchFlush_ = false;
  bool flushed_ = false;
  bool close_ = false;
  Wake sessionWake_;
  bool sessionWoken_ = false;
  bool webWoken_ = false;
};

}  // namespace coil::server
