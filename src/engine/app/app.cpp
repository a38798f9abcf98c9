#include "engine/app/app.h"

#include <algorithm>

#include "engine/app/frame_service.h"

namespace coil {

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
  if (std::find(services_.begin(), services_.end(), &service) == services_.end()) services_.push_back(&service);
}

void App::RemoveService(FrameService& service) { std::erase(services_, &service); }

bool App::NeedsFrames() const {
  if (!input_.empty() || world_->HasTimedWork()) return true;
  return std::any_of(services_.begin(), services_.end(), [](const FrameService* s) { return s->HasPendingWork(); });
}

}  // namespace coil
