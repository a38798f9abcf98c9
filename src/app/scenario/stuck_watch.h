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
  // A set hazard flag by its name in the dump, and its piece (-1 for the board's): kept as a
  // pointer and a number so the watch builds no text in the frames where nothing is wrong.
  struct Flag {
    const char* name = nullptr;
    int piece = -1;
    bool operator==(const Flag&) const = default;
  };
  static constexpr double MAX_HAZARD_SECONDS = 60;  // simulated; a sweep and its returns take a few
  static constexpr double MAX_TURN_SECONDS = 120;   // simulated; a turn takes at most about twenty

  // After each frame; the error once the match is stuck, otherwise nothing.
  std::optional<std::string> Check(App& app);
  // The unscaled time from which a check would report, the flags and turn staying what the
  // last check saw: a frame skipped as idle that reaches it still has to run.
  double ReportsFrom() const;

 private:
  Flag heldFlag_;  // the hazard flag being timed; no name while none is set
  double flagSince_ = 0;
  int lastTurn_ = -1;
  double turnSince_ = 0;
};

}  // namespace coil
