#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "backends/net/client_settings.h"
#include "backends/net/net_runtime.h"
#include "backends/net/room_client.h"
#include "engine/app/app.h"

namespace coil {

// One phone of a multi-phone run: its App, the room client installed in it, a fixed-step runner.
struct OnlinePhone {
  std::unique_ptr<App> app;
  net::RoomClient* client = nullptr;  // owned by the App's MultiplayerService
  std::unique_ptr<HeadlessRunner> runner;
  // In the background no frames run (as on a phone); the time away reaches the App's real-time
  // clock when it comes back.
  bool background = false;
  std::int64_t backgroundSince = 0;  // the harness frame of the last frame it ran
};

// Several phones in one process against one server, stepped frame by frame together.
//
// The phones' network I/O runs on this thread, inside the waits (lockstep), or on a thread of
// its own (real time).
//
// Lockstep: after every phone has run its frame, whatever the phones sent is flushed, and the
// next frame waits until the server has handled all of it and every phone has received all the
// server sent it in answer (two rounds of probes, only after frames that sent something; the
// second skips the last phone that sent). A seeded run therefore replays identically, however
// the threads are scheduled.
// RealTime: no barrier; each frame waits for the network up to the frame time of wall-clock
// time, so messages land whenever they land, as on real phones.
class OnlinePhones {
 public:
  enum class Mode { Lockstep, RealTime };

  // `server` gives host, port and app key; heartbeats are turned off in lockstep (a stray Pong
  // would pass a barrier early) and the client's own timeout is left to the game's rules.
  OnlinePhones(net::ClientSettings server, Mode mode = Mode::Lockstep,
               double frameTime = HeadlessRunner::DEFAULT_FRAME_TIME);

  // Phones added from now on are dealt over these servers in turn (the nodes of one cluster).
  void DealOver(std::vector<net::ClientSettings> servers);

  // RealTime: the most wall-clock time a frame waits for the network (default the frame time).
  void SetRealTimeWait(std::chrono::microseconds wait) { realTimeWait_ = wait; }
  ~OnlinePhones();
  OnlinePhones(const OnlinePhones&) = delete;
  OnlinePhones& operator=(const OnlinePhones&) = delete;

  // A new phone with a room client, not yet connected and with no scenes.
  OnlinePhone& Add(AppOptions options = {});
  std::deque<OnlinePhone>& phones() { return phones_; }
  OnlinePhone& operator[](std::size_t i) { return phones_[i]; }
  std::size_t size() const { return phones_.size(); }
  Mode mode() const { return mode_; }
  std::int64_t frames() const { return frames_; }

  // One frame on every phone in the foreground, in order, then the barrier of the mode.
  void Frame();
  // The app goes to the background: it handles that in the next frame, then runs no frames.
  void Background(std::size_t phone);
  // The app comes back: the time away passes on its clock and it handles the return in the
  // next frame.
  void Foreground(std::size_t phone);
  // The phone's network fails: its connection is cut (no Leave) and it makes no attempt to come
  // back; returns once every other phone in its room has heard that its connection was lost.
  void LoseNetwork(std::size_t phone);
  // The network is back: the phone takes its kept seat up again at its next frame.
  void RestoreNetwork(std::size_t phone);
  // Frames until `done` holds (checked before each frame) or `maxFrames` have run.
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames);
  // Before a match: phones are stepped as they would idle (dispatch only matters), waiting on
  // the network between frames, until `done` holds or the wall-clock timeout passes.
  bool SettleUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Waits until the server has answered all this phone has sent, connecting included (a
  // phone's Hello does not count as its frames): the next frame dispatches the answers.
  void AwaitServer(std::size_t phone);

  // Thrown when the server does not answer a barrier in time.
  static constexpr std::chrono::seconds BARRIER_TIMEOUT{10};
  static constexpr std::chrono::seconds LOST_NOTICE_WAIT{2};

 private:
  void Barrier();
  void StepPhones();
  std::vector<std::size_t> goingAway_;
  bool AwaitProbes(const std::vector<std::pair<net::RoomClient*, std::uint64_t>>& probes);

  net::ClientSettings ForThisRun(net::ClientSettings server) const;

  std::vector<net::ClientSettings> servers_;
  Mode mode_;
  double frameTime_;
  std::shared_ptr<net::NetRuntime> runtime_;
  std::deque<OnlinePhone> phones_;
  std::vector<std::uint64_t> sentAtBarrier_;
  std::int64_t frames_ = 0;
  std::chrono::microseconds realTimeWait_{0};
};

}  // namespace coil
