#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/app/frame_service.h"
#include "platform/game_services.h"

namespace coil {

// How the stand-in core's start ends, for tests and for trying failures by hand.
enum class GameServicesOutcome { Succeed, ThrowAtOnce, FailLater };

// The game-services core on the desktop: a start that completes at the next frame's dispatch,
// or fails in either of the two ways real cores fail.
class LocalGameServices : public platform::GameServices, public FrameService {
 public:
  explicit LocalGameServices(GameServicesOutcome outcome = GameServicesOutcome::Succeed) : outcome_(outcome) {}

  void InitializeAsync(platform::InitializationOptions options,
                       std::function<void(platform::InitializationResult)> onDone) override;
  platform::ServicesState State() const override { return state_; }
  void Dispatch() override;
  bool HasPendingWork() const override { return !waiting_.empty(); }

  // The environment of the last start asked for.
  const std::string& environment() const { return environment_; }

 private:
  GameServicesOutcome outcome_;
  platform::ServicesState state_ = platform::ServicesState::Uninitialized;
  std::string environment_;
  std::vector<std::function<void(platform::InitializationResult)>> waiting_;
};

}  // namespace coil
