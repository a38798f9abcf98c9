/*
 * Passes payloads and frames between two threads under one mutex, with a woken flag per side so
 * that a burst of changes costs one wake. Each side's take calls clear its flag under that lock
 * before looking, so whatever is added later wakes it again. Frame bytes stay counted after
 * TakeForWeb until Written reports them.
 */
#include "core/web_link.h"

namespace coil::server {

bool WebLink::PushPayload(std::string payload) {
  std::lock_guard lock(mutex_);
  inboxBytes_ += payload.size();
  inbox_.push_back(std::move(payload));
  WakeSession();
  // The payload is kept even when it crosses the limit: with a limit of 100, 90 bytes held plus 30
  // gives 120 and false. Reading resumes only below 50, so the web side does not flip at the edge.
  webPaused_ = inboxBytes_ >= inboxLimit_;
  return !webPaused_;
}

void WebLink::PushEnd(End end, std::string detail) {
  std::lock_guard lock(mutex_);
  if (end_) return;
  end_.emplace(end, std::move(detail));
  WakeSession();
}

WebLink::ForWeb WebLink::TakeForWeb() {
  std::lock_guard lock(mutex_);
  webWoken_ = false;
  ForWeb taken;
  taken.frames.swap(outbox_);
  taken.close = close_;
  taken.resume = std::exchange(resume_, false);
  return taken;
}

void WebLink::Written(size_t bytes) {
  std::lock_guard lock(mutex_);
  queuedBytes_ -= std::min(bytes, queuedBytes_);
  if (queuedBytes_ == 0 && watchFlush_) {
    watchFlush_ = false;
    flushed_ = true;
    WakeSession();
  }
}

void WebLink::Attach(Wake wake) {
  std::lock_guard lock(mutex_);
  sessionWake_ = std::move(wake);
  // A wake owed to an earlier attachment must not mute this one. Nothing is woken for what already
  // waits, so the caller drains once after attaching.
  sessionWoken_ = false;
}

void WebLink::Detach() {
  std::lock_guard lock(mutex_);
  sessionWake_ = nullptr;
}

std::optional<std::string> WebLink::PopPayload() {
  std::lock_guard lock(mutex_);
  sessionWoken_ = false;
  if (inbox_.empty()) return std::nullopt;
  std::string payload = std::move(inbox_.front());
  inbox_.pop_front();
  inboxBytes_ -= payload.size();
  if (webPaused_ && inboxBytes_ < inboxLimit_ / 2) {
    webPaused_ = false;
    resume_ = true;
    WakeWeb();
  }
  return payload;
}

bool WebLink::HasPayload() {
  std::lock_guard lock(mutex_);
  return !inbox_.empty();
}

std::optional<std::pair<WebLink::End, std::string>> WebLink::TakeEnd() {
  std::lock_guard lock(mutex_);
  sessionWoken_ = false;
  if (!inbox_.empty()) return std::nullopt;
  return std::exchange(end_, std::nullopt);
}

bool WebLink::TakeFlushed() {
  std::lock_guard lock(mutex_);
  sessionWoken_ = false;
  return std::exchange(flushed_, false);
}

void WebLink::WatchFlush() {
  std::lock_guard lock(mutex_);
  // With nothing queued no Written call would come to report the flush, so it is reported here.
  if (queuedBytes_ == 0) {
    flushed_ = true;
    WakeSession();
  } else {
    watchFlush_ = true;
  }
}

void WebLink::Send(net::Frame frame) {
  std::lock_guard lock(mutex_);
  if (close_) return;
  queuedBytes_ += frame->size();
  outbox_.push_back(std::move(frame));
  WakeWeb();
}

size_t WebLink::QueuedBytes() {
  std::lock_guard lock(mutex_);
  return queuedBytes_;
}

void WebLink::Close() {
  std::lock_guard lock(mutex_);
  close_ = true;
  sessionWake_ = nullptr;
  WakeWeb();
}

void WebLink::WakeSession() {
  if (!sessionWake_ || sessionWoken_) return;
  sessionWoken_ = true;
  // Runs with mutex_ held, so the wake may only post: calling back into the link would deadlock.
  sessionWake_();
}

void WebLink::WakeWeb() {
  if (webWoken_) return;
  webWoken_ = true;
  webWake_();
}

}  // namespace coil::server
