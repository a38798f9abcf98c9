#include "app/online_phones.h"

#include <algorithm>
#include <stdexcept>

#include "platform/multiplayer_service.h"

namespace coil {

using std::chrono::steady_clock;

namespace {
// Frames without sends between two looks at the network: a syscall every frame would cost as
// much as the barriers.
constexpr std::int64_t QUIET_POLL_FRAMES = 4;
}  // namespace

OnlinePhones::OnlinePhones(net::ClientSettings server, Mode mode, double frameTime)
    : mode_(mode),
      frameTime_(frameTime),
      // Lockstep waits for the network after each frame anyway: the waits do the I/O, so a probe's
      // round trip wakes no client thread.
      runtime_(std::make_shared<net::NetRuntime>(mode == Mode::Lockstep ? net::NetRuntime::Driver::Caller
                                                                        : net::NetRuntime::Driver::OwnThread)) {
  servers_.push_back(ForThisRun(std::move(server)));
}

net::ClientSettings OnlinePhones::ForThisRun(net::ClientSettings server) const {
  if (mode_ == Mode::Lockstep) {
    server.heartbeatInterval = std::chrono::hours(24);
    server.holdSendsUntilFlush = true;
  }
  // The game's own rules (the 10-second background rule, a dying server's closed socket) decide;
  // a slow sanitizer build must not time a phone out between two frames.
  server.serverTimeout = std::max<std::chrono::milliseconds>(server.serverTimeout, std::chrono::hours(24));
  return server;
}

void OnlinePhones::DealOver(std::vector<net::ClientSettings> servers) {
  if (servers.empty()) return;
  servers_.clear();
  for (auto& s : servers) servers_.push_back(ForThisRun(std::move(s)));
}

OnlinePhones::~OnlinePhones() {
  // Phones still in a room leave it, as players closing the game do: a connection that merely
  // ends keeps its seat on the server for a while, and the room with it.
  std::vector<std::pair<net::RoomClient*, std::uint64_t>> probes;
  for (OnlinePhone& p : phones_) {
    if (p.client->InRoom() && !p.client->Reconnecting() && p.client->LeaveRoom()) {
      p.client->Flush();
      probes.emplace_back(p.client, p.client->SendProbe());
    }
  }
  AwaitProbes(probes);
  // The Apps own their clients; the runtime thread outlives them all.
  phones_.clear();
}

OnlinePhone& OnlinePhones::Add(AppOptions options) {
  OnlinePhone& phone = phones_.emplace_back();
  phone.app = std::make_unique<App>(std::move(options));
  App& app = *phone.app;
  net::ClientSettings settings = servers_[(phones_.size()) % servers_.size()];
  settings.log = [&app](std::string_view line) { app.log().Log(std::string(line)); };
  phone.client = &app.Shared<MultiplayerService>().Install(app, std::make_unique<net::RoomClient>(settings, runtime_));
  phone.runner = std::make_unique<HeadlessRunner>(app, frameTime_);
  sentAtBarrier_.push_back(0);
  return phone;
}

void OnlinePhones::Background(std::size_t phone) {
  phones_[phone].app->PushInput({InputEvent::Kind::Pause, {}, {}, {}});
  goingAway_.push_back(phone);
}

void OnlinePhones::Foreground(std::size_t phone) {
  OnlinePhone& p = phones_[phone];
  if (!p.background) return;
  p.background = false;
  p.app->time().PassInBackground(static_cast<double>(frames_ - p.backgroundSince) * frameTime_);
  p.app->PushInput({InputEvent::Kind::Resume, {}, {}, {}});
}

void OnlinePhones::StepPhones() {
  for (OnlinePhone& p : phones_) {
    if (!p.background) p.runner->Step();
  }
  ++frames_;
  for (std::size_t i : goingAway_) {
    phones_[i].background = true;
    phones_[i].backgroundSince = frames_;
  }
  goingAway_.clear();
}

void OnlinePhones::Frame() {
  if (mode_ == Mode::RealTime) {
    const uint64_t seen = runtime_->EventCount();
    StepPhones();
    const auto wait = realTimeWait_.count() > 0 ? std::chrono::duration_cast<steady_clock::duration>(realTimeWait_)
                                                : std::chrono::duration_cast<steady_clock::duration>(
                                                      std::chrono::duration<double>(frameTime_));
    runtime_->WaitForEvents(seen, steady_clock::now() + wait);
    return;
  }
  StepPhones();
  Barrier();
}

bool OnlinePhones::AwaitProbes(const std::vector<std::pair<net::RoomClient*, std::uint64_t>>& probes) {
  const auto deadline = steady_clock::now() + BARRIER_TIMEOUT;
  while (true) {
    const uint64_t seen = runtime_->EventCount();
    bool all = true;
    for (const auto& [client, probe] : probes) all = all && client->ProbeAnswered(probe);
    if (all) return true;
    if (!runtime_->WaitForEvents(seen, deadline) && steady_clock::now() >= deadline) return false;
  }
}

void OnlinePhones::Barrier() {
  // Phone by phone, each one's frames handled by the server before the next one's go out: the
  // server's order of the frame's calls is the phones' order, run after run.
  bool sent = false;
  std::size_t lastSender = 0;
  for (std::size_t i = 0; i < phones_.size(); ++i) {
    net::RoomClient& client = *phones_[i].client;
    client.Flush();
    if (client.FramesSent() == sentAtBarrier_[i]) continue;
    sent = true;
    lastSender = i;
    if (!AwaitProbes({{&client, client.SendProbe()}})) throw std::runtime_error("the server did not answer within 10 s");
  }
  if (!sent) {
    // Nothing to wait for; what arrives unasked (a join answered after an outside server's
    // delay, a closed connection) is read all the same, a few times a simulated second.
    if (frames_ % QUIET_POLL_FRAMES == 0) runtime_->Poll();
    return;
  }
  // Every phone has received all the server sent it before answering a probe sent after that.
  // The last sender's answer came after everything the server did this frame: it needs none.
  std::vector<std::pair<net::RoomClient*, std::uint64_t>> probes;
  for (std::size_t i = 0; i < phones_.size(); ++i) {
    net::RoomClient& client = *phones_[i].client;
    if (i != lastSender && client.IsConnected()) probes.emplace_back(&client, client.SendProbe());
  }
  if (!AwaitProbes(probes)) throw std::runtime_error("the server did not answer within 10 s");
  for (std::size_t i = 0; i < phones_.size(); ++i) sentAtBarrier_[i] = phones_[i].client->FramesSent();
}

void OnlinePhones::LoseNetwork(std::size_t phone) {
  net::RoomClient& lost = *phones_[phone].client;
  std::vector<std::pair<net::RoomClient*, std::uint64_t>> others;
  for (std::size_t i = 0; i < phones_.size(); ++i) {
    net::RoomClient* other = phones_[i].client;
    if (i != phone && other->InRoom() && !other->Resuming() && lost.InRoom() &&
        other->CurrentRoom()->name == lost.CurrentRoom()->name) {
      others.emplace_back(other, other->AwayNoticesReceived());
    }
  }
  lost.SetNetworkAvailable(false);
  lost.LoseConnection();
  // Every other phone hears of it before its next frame, whenever the server sees the socket
  // close; a seat the server no longer had (its player removed meanwhile) makes no notice, so
  // the wait is bounded.
  const auto deadline = steady_clock::now() + LOST_NOTICE_WAIT;
  while (true) {
    const uint64_t seen = runtime_->EventCount();
    bool all = true;
    for (const auto& [client, before] : others) all = all && client->AwayNoticesReceived() > before;
    if (all || (!runtime_->WaitForEvents(seen, deadline) && steady_clock::now() >= deadline)) return;
  }
}

void OnlinePhones::RestoreNetwork(std::size_t phone) { phones_[phone].client->SetNetworkAvailable(true); }

void OnlinePhones::AwaitServer(std::size_t phone) {
  net::RoomClient& client = *phones_[phone].client;
  client.Flush();
  if (!AwaitProbes({{&client, client.SendProbe()}})) throw std::runtime_error("the server did not answer within 10 s");
  sentAtBarrier_[phone] = client.FramesSent();
}

bool OnlinePhones::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames) {
  for (std::int64_t i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

bool OnlinePhones::SettleUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    const uint64_t seen = runtime_->EventCount();
    StepPhones();
    for (OnlinePhone& p : phones_) p.client->Flush();
    if (done()) return true;
    if (steady_clock::now() >= deadline) return false;
    runtime_->WaitForEvents(seen, std::min(deadline, steady_clock::now() + std::chrono::milliseconds(50)));
  }
}

}  // namespace coil
