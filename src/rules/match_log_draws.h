#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "rules/match_event.h"
#include "rules/match_state.h"

namespace coil {

// Where every value of a logged match came from: each face, each rattlesnake sweep and the
// layout is checked against the draw that gave it (offline this phone's `draw` events, online
// the room's `room_draw` events). Whether the room's draws follow from its seed is for the
// draw log's check (app/draw_log.h).
class DrawTrail {
 public:
  explicit DrawTrail(const MatchSetup& setup) : setup_(setup) {}

  // Event `number` of the log, in order; empty when it agrees with the draws before it, else
  // what does not, naming the draw.
  std::string Check(const MatchEvent& event, std::size_t number);

 private:
  struct Drawn {
    std::size_t number = 0;  // the event that drew it
    std::string name;        // "the dice draw at event 8", "draw 12 (Roll, event 8)"
    std::vector<int> values;
  };
  std::string CheckLayout(int layout, const Drawn& drawn) const;

  MatchSetup setup_;
  std::optional<Drawn> faces_[MatchSetup::MAX_PLAYERS];  // online, by the asking player
  std::optional<Drawn> face_;                            // offline
  std::optional<Drawn> sweep_;
  std::vector<int> sweepOffline_;  // offline: the row, then the column
  bool layoutSeen_ = false;
};

}  // namespace coil
