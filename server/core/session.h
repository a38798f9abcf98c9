#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "core/participant.h"
#include "core/room_service.h"
#include "core/phone_stream.h"
#include "transport/timer_wheel.h"

namespace coil::server {

struct IoThread;

// One phone's connection to coilrush-server: a stream of frames (TCP or WebSocket) that feeds the
// room service of its thread, with its idle and closing deadlines on the thread's timer wheel.
// Holds no buffer of its own while idle.
class Session final : public Participant,
                      public net::FramedStream::Owner,
                      public net::TimerWheel::Entry,
                      public std::enable_shared_from_this<Session> {
 public:
  Session(IoThread& thread, std::unique_ptr<PhoneStream> stream);
  // A session moved here from another thread, with its stream.
  Session(IoThread& thread, std::unique_ptr<PhoneStream> stream, std::chrono::steady_clock::time_point lastHeard);

  void Begin();
  // Moves to another thread for the room it holds a seat in, once the handler running now is done.
  void MoveTo(int thread, RoomService::Arrival arrival);
  bool Deliver(const net::Frame& frame) override;
  void Close(net::CloseCode code, std::string_view reason) override;

 private:
  bool OnPayload(std::string_view payload) override;
  void OnStreamEnd(net::FramedStream::End end, std::string_view detail) override;
  void OnFlushed() override;
  void OnTimer() override;
  // The transport's own reasons to drop a phone (bad frames, idle).
  void Drop(net::CloseCode code, std::string_view reason);
  void Finish();
  void Relocate(int to, RoomService::Arrival arrival);
  void Arrive(RoomService::Arrival arrival);

  IoThread& thread;
  std::unique_ptr<PhoneStream> stream;
  std::chrono::steady_clock::time_point lastHeard;  // last whole frame: trickled bytes keep nobody alive
  bool overflowed = false;  // over maxQueuedBytes: takes nothing more; the room service drops it
  bool closing = false;     // Bye queued; nothing more is read or queued
  bool finished = false;    // socket closed
  bool moving = false;      // on its way to another thread
};

}  // namespace coil::server
