/*
 * Builds the parts of one phone, keeps its list of frame services, and tells whether coming frames
 * have work by asking the input queue, the services and the world.
 */
#include "engine/app/app.h"

#include <algorithm>

#include "engine/app/frame_service.h"

namespace coil {

// log_ is built before settings_, so the callback that passes on settings errors already has a log
// to write to.
App::App(AppOptions options)
    : log_(options.echoLog),
      random_(options.seed),
      seed_(options.seed),
      settings_(std::make_unique<SettingsStore>(options.settingsPath,
                                                [this](const std::string& line) { log_.LogError(line); })),
      device_(options.device),
      audio_(std::make_unique<RecordingAudioDevice>()),
      world_(std::make_unique<World>(*this)) {}

App::~App() { world_.reset(); }

void App::AddService(FrameService& service) {
  // A service added twice keeps one entry, so it is dispatched once per frame. The list holds bare
  // pointers: a service must be removed before it dies.
  if (std::find(services_.begin(), services_.end(), &service) == services_.end()) services_.push_back(&service);
}

void App::RemoveService(FrameService& service) { std::erase(services_, &service); }

bool App::NeedsFrames() const {
  if (!input_.empty() || world_->HasTimedWork()) return true;
  return std::any_of(services_.begin(), services_.end(), [](const FrameService* s) { return s->HasPendingWork(); });
}

std::int64_t App::IdleFrames(double frameSeconds, std::int64_t limit) {
  // A window draws every frame it runs; only a runner with no picture jumps.
  if (renderer_ || !input_.empty()) return 0;
  // HasPendingWork() is true unless overridden, so one service that keeps the default stops every
  // jump.
  if (std::any_of(services_.begin(), services_.end(), [](const FrameService* s) { return s->HasPendingWork(); })) return 0;
  return world_->IdleFrames(FrameStep{world_->time(), frameSeconds}, limit);
}

}  // namespace coil
