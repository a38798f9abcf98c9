#pragma once

#include <iosfwd>
#include <string>

#include "platform/multiplayer.h"

namespace coil {

struct MatchLog;

// The draw log of an online match: JSON lines, one per room commitment, per draw and per
// revealed seed, in the room's order. Other lines (a match log's events) may stand between them
// and are skipped, so a recorded match log can carry them:
//   {"commitment":"<SHA-256 of the seed, hex>"}
//   {"draw":0,"sender":1,"method":"InitBoard","ranges":[[0,3],[0,5]],"values":[2,4]}
//   {"reveal":"<the seed, hex>"}
// A commitment line starts the next room; a file may hold several.
void WriteDrawLog(const platform::RoomDraws& draws, std::ostream& out);

struct DrawCheck {
  bool ok = false;
  int rooms = 0;
  int draws = 0;
  std::string error;  // names the first line and draw that does not follow, when not ok
};

// Checks every room of the log: its revealed seed against its commitment, and every draw, in
// order, against the values the seed gives.
DrawCheck VerifyDrawLog(std::istream& in);
// The same for the one room of an online match's log: its commitment, its `room_draw` events
// and the seed its end record reveals. The errors name the events.
DrawCheck VerifyMatchLogDraws(const MatchLog& log);

}  // namespace coil
