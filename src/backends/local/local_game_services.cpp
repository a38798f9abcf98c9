#include "backends/local/local_game_services.h"

#include <stdexcept>
#include <utility>

namespace coil {

void LocalGameServices::InitializeAsync(platform::InitializationOptions options,
                                        std::function<void(platform::InitializationResult)> onDone) {
  // A second call while starting or started hears the same outcome, from the dispatch.
  if (state_ == platform::ServicesState::Uninitialized) {
    if (outcome_ == GameServicesOutcome::ThrowAtOnce) throw std::runtime_error("game services: the core cannot start");
    environment_ = options.environmentName;
    state_ = platform::ServicesState::Initializing;
  }
  waiting_.push_back(std::move(onDone));
}

void LocalGameServices::Dispatch() {
  if (waiting_.empty()) return;
  platform::InitializationResult result{true, ""};
  if (state_ == platform::ServicesState::Initializing) {
    bool ok = outcome_ == GameServicesOutcome::Succeed;
    state_ = ok ? platform::ServicesState::Initialized : platform::ServicesState::Uninitialized;
    if (!ok) result = {false, "game services: the core reported a failed start"};
  }
  // Taken first: a callback may start again.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& call : waiting) {
    if (call) call(result);
  }
}

}  // namespace coil
