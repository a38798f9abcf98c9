#pragma once

#include <string>

#include "engine/world/component.h"

namespace coil {

// Starts the game-services core when the first scene is built and keeps its object across
// scene loads. A start that throws or reports a failure is dropped: the game runs on without it.
class InitializeGameServices : public Component {
 public:
  std::string environment = "production";

  // The outcome, for the debug log and tests; players never see it.
  enum class Outcome { Pending, Started, Failed };
  Outcome outcome() const { return outcome_; }

 protected:
  void Awake() override;

 private:
  Outcome outcome_ = Outcome::Pending;
};

}  // namespace coil
