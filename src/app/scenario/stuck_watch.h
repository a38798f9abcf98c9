#pragma once

#include <optional>
#include <string>

namespace coil {

class App;

// Watches a simulated match, frame by frame, for states that never end on their own: a hazard
// flag that stays set, or a turn that is never passed. Either is a stuck match long before
// the match's overall bounds would say so.
class StuckWatch {
 public:
  static constexpr double MAX_HAZARD_SECONDS = 60;  // simulated; a sweep and its returns take a few
  static constexpr double MAX_TURN_SECONDS = 120;   // simulated; a turn takes at most about twenty

  // After each frame; the error once the match is stuck, otherwise nothing.
  std::optional<std::string> Check(App& app);

 private:
  std::optional<std::string> heldFlag_;  // the hazard flag being timed
  double flagSince_ = 0;
  int lastTurn_ = -1;
  double turnSince_ = 0;
};

}  // namespace coil
