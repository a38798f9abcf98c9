#include "core/session.h"

#include <asio/post.hpp>

#include "core/io_thread.h"

namespace coil::server {

using namespace std::chrono;

namespace {

// How long a closed connection may take to read its Bye before the socket goes anyway.
constexpr milliseconds CLOSE_LINGER{2000};

}  // namespace

Session::Session(IoThread& thread, std::unique_ptr<PhoneStream> stream) : thread(thread), stream(std::move(stream)) {}

Session::Session(IoThread& thread, std::unique_ptr<PhoneStream> stream, steady_clock::time_point lastHeard)
    : thread(thread), stream(std::move(stream)), lastHeard(lastHeard) {}

void Session::Begin() {
  lastHeard = steady_clock::now();
  thread.service.Connected(*this, stream->RemoteAddress());
  if (!closing) thread.wheel.Schedule(*this, lastHeard + thread.settings.idleTimeout);
  // Started even when refused (server full): the written Bye then ends the connection at once
  // rather than after the linger.
  if (!finished) stream->Start(*this, weak_from_this());
}

bool Session::OnPayload(std::string_view payload) {
  if (closing || moving) return false;
  auto message = net::DecodeClientMessage(payload);
  if (!message) {
    Drop(net::CloseCode::BadFrame, "malformed frame");
    return false;
  }
  lastHeard = steady_clock::now();
  thread.service.Received(*this, *message);
  return !closing && !moving;
}

void Session::OnStreamEnd(net::FramedStream::End end, std::string_view detail) {
  using End = net::FramedStream::End;
  if (end == End::Truncated) {
    Drop(net::CloseCode::BadFrame, "truncated frame");
  } else if (end == End::TooLarge) {
    Drop(net::CloseCode::FrameTooLarge, "frame too large");
  } else if (end == End::Malformed) {
    Drop(net::CloseCode::BadFrame, detail);
  } else {
    if (!closing) {
      thread.service.Disconnected(*this);
    }
    Finish();
  }
}

void Session::OnTimer() {
  if (finished) return;
  if (closing) {
    Finish();  // the Bye was not read in time
    return;
  }
  const auto now = steady_clock::now();
  if (now - lastHeard >= thread.settings.idleTimeout) {
    Drop(net::CloseCode::IdleTimeout, "idle timeout");
  } else {
    thread.wheel.Schedule(*this, lastHeard + thread.settings.idleTimeout);
  }
}

bool Session::Deliver(const net::Frame& frame) {
  if (closing) return true;  // on its way out already: nothing to report
  if (overflowed) return false;
  if (stream->QueuedBytes() + frame->size() > thread.settings.maxQueuedBytes) {
    overflowed = true;
    return false;
  }
  stream->Send(frame);
  return true;
}

void Session::Drop(net::CloseCode code, std::string_view reason) {
  if (closing) return;
  thread.service.Disconnected(*this);
  Close(code, reason);
}

void Session::Close(net::CloseCode code, std::string_view reason) {
  if (closing) return;
  closing = true;
  if (code != net::CloseCode::ServerShutdown && code != net::CloseCode::Normal) {
    thread.log("connection closed: " + std::string(reason));
  }
  stream->StopReading();
  if (stream->IsShut()) {
    Finish();
    return;
  }
  stream->Send(net::EncodeFrame(net::Bye{code, std::string(reason)}));
  thread.wheel.Schedule(*this, steady_clock::now() + CLOSE_LINGER);
}

void Session::OnFlushed() {
  if (closing) Finish();
}

void Session::MoveTo(int to, RoomService::Arrival arrival) {
  moving = true;
  stream->StopReading();
  // Not now: this runs inside the room service, maybe inside this stream's own read.
  asio::post(thread.io, [self = shared_from_this(), to, arrival = std::move(arrival)]() mutable {
    self->Relocate(to, std::move(arrival));
  });
}

void Session::Relocate(int to, RoomService::Arrival arrival) {
  IoThread& target = *thread.all[static_cast<size_t>(to)];
  finished = true;
  thread.wheel.Cancel(*this);
  thread.sessions.erase(this);  // the posted handler holds the last reference
  auto rebuild = stream->Detach();
  const auto heard = lastHeard;
  target.Post([&target, rebuild = std::move(rebuild), heard, arrival = std::move(arrival)]() mutable {
    auto session = std::make_shared<Session>(target, rebuild(target), heard);
    target.sessions.emplace(session.get(), session);
    session->Arrive(std::move(arrival));
  });
}

void Session::Arrive(RoomService::Arrival arrival) {
  if (thread.stopping) {
    Finish();
    return;
  }
  thread.wheel.Schedule(*this, lastHeard + thread.settings.idleTimeout);
  thread.service.Arrived(*this, std::move(arrival));
  if (closing) return;
  stream->Start(*this, weak_from_this());
}

void Session::Finish() {
  if (finished) return;
  finished = true;
  closing = true;
  stream->Shut();
  thread.wheel.Cancel(*this);
  // Erased later: this may run inside one of the session's own handlers.
  asio::post(thread.io, [self = shared_from_this()] { self->thread.sessions.erase(self.get()); });
}

}  // namespace coil::server
