#include "app/scenario/scenario_phones.h"

#include <cmath>
#include <stdexcept>

#include "app/headless_login.h"
#include "app/lockstep_server.h"
#include "backends/local/local_services.h"
#include "core/room_server.h"
#include "scenes/scenes.h"

namespace coil::scenario {

namespace {
constexpr std::int64_t CONNECT_FRAMES = 600;
}  // namespace

ScenarioPhones::ScenarioPhones(double frameTime, bool echoLog) : frameTime_(frameTime), echoLog_(echoLog) {}

ScenarioPhones::~ScenarioPhones() {
  // The phones hang up before the server they talk to goes.
  online_.reset();
  hosted_.reset();
}

void ScenarioPhones::MakeOffline(std::uint64_t seed) {
  offline_ = std::make_unique<HeadlessMatch>(seed, frameTime_, echoLog_);
}

void ScenarioPhones::UseServer(net::ClientSettings server) { server_ = std::move(server); }

void ScenarioPhones::Select(const std::string& name, std::optional<std::uint64_t> seed) {
  if (auto known = names_.find(name); known != names_.end()) {
    current_ = known->second;
    currentName_ = name;
    return;
  }
  if (!online_) {
    if (!server_) {
      hosted_ = HostLockstepServer(1, /*acceptProposedDraws=*/true);  // a script's faces hold online
      server_.emplace();
      server_->port = hosted_->Port();
    }
    online_ = std::make_unique<OnlinePhones>(*server_, OnlinePhones::Mode::Lockstep, frameTime_);
  }
  AppOptions options;
  // The first phone plays on the seed a script with one phone has; the others on the next ones.
  options.seed = seed.value_or(1 + online_->size());
  options.echoLog = echoLog_;
  OnlinePhone& phone = online_->Add(options);
  App& app = *phone.app;
  InstallLocalServices(app, {});
  InstallHeadlessLogin(app);
  StartApp(app);
  current_ = online_->size() - 1;
  currentName_ = name;
  names_.emplace(name, current_);
  // Its first frame is the others' next; the menu connects in it, and the frame after it
  // hears the server's welcome, whatever the threads do in between.
  online_->Frame();
  online_->AwaitServer(current_);
  if (!online_->RunUntil([&] { return phone.client->IsConnectedAndReady(); }, CONNECT_FRAMES)) {
    throw std::runtime_error("phone " + name + " could not connect to the server on " + server_->host + ":" +
                             std::to_string(server_->port));
  }
}

App* ScenarioPhones::Current() {
  if (online_) return (*online_)[current_].app.get();
  return offline_ ? &offline_->app() : nullptr;
}

std::vector<std::pair<std::string, App*>> ScenarioPhones::All() {
  std::vector<std::pair<std::string, App*>> all;
  if (offline_) all.emplace_back("", &offline_->app());
  if (!online_) return all;
  all.resize(names_.size());
  for (const auto& [name, index] : names_) all[index] = {name, (*online_)[index].app.get()};
  return all;
}

void ScenarioPhones::Step(std::int64_t frames) {
  if (!online_) {
    offline_->runner().Step(static_cast<int>(frames));
    return;
  }
  for (std::int64_t f = 0; f < frames; ++f) online_->Frame();
}

void ScenarioPhones::AdvanceSeconds(double seconds) {
  if (!online_) {
    offline_->runner().AdvanceSeconds(seconds);
    return;
  }
  // As the one phone's runner counts: whole frames until the time has passed.
  Step(static_cast<std::int64_t>(std::ceil(seconds / frameTime_ - 1e-9)));
}

bool ScenarioPhones::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames) {
  if (!online_) return offline_->runner().RunUntil(done, maxFrames);
  return online_->RunUntil(done, maxFrames);
}

void ScenarioPhones::Launch(const MatchOptions& options) {
  if (!online_) {
    offline_->Launch(options);
    return;
  }
  LaunchFromMenu(*Current(), options,
                 [this](const std::function<bool()>& done, std::int64_t maxFrames) { return RunUntil(done, maxFrames); });
}

void ScenarioPhones::Pause() {
  if (!online_) {
    offline_->app().PushInput({InputEvent::Kind::Pause, {}, {}, {}});
  } else {
    online_->Background(current_);
  }
  Step(1);
}

void ScenarioPhones::Resume() {
  if (!online_) {
    offline_->app().PushInput({InputEvent::Kind::Resume, {}, {}, {}});
  } else {
    online_->Foreground(current_);
  }
  Step(1);
}

}  // namespace coil::scenario
