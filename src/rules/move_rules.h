#pragma once

#include <map>
#include <optional>
#include <vector>

namespace coil {

// The rules that decide a move, free of the scene: what a face makes of the steps, and where
// the steps take a piece. The dice and the piece only animate what these return, so a move
// plays out the same on every phone and in the tables of tests.
//
// Indexes are waypoints (square − 1); 99 is the last square.

// What the roller has in force when the face is read.
struct RollState {
  int from = 0;            // the piece's waypoint
  int lastWaypoint = 99;
  bool catapult = false;   // doubles the face and the speed; overrides the freeze
  bool frozen = false;     // the seat does not move; a six releases it
};

struct RollSteps {
  int steps = 0;           // squares to walk
  float speed = 1;         // walking speed factor: 2 under the catapult
  bool releasesFreeze = false;  // a frozen seat rolled a six (it still does not move)
  bool notPossible = false;     // the count would pass the last square, so nothing moves
};

// `pips` 1..6.
RollSteps StepsOfRoll(const RollState& roll, int pips);

// The board and power-up state a walk reads.
struct MoveRules {
  int lastWaypoint = 99;
  const std::map<int, int>* specialPos = nullptr;  // square → square: ladders, snakes, cobras
  // Puddle cut: square numbers a move may not end inside when it walks into them. Forward cuts
  // apply only where `puddlesCutForward` (the Rainforest board); backward cuts always.
  const std::vector<int>* puddleSquares = nullptr;
  bool puddlesCutForward = false;
  // Cobra squares send a piece back to square 1 and mark it, unless a shield is in force.
  bool cobraBoard = false;
  bool shieldInForce = false;    // the match's shield flag
  bool pieceHasPower = false;    // the piece carries the in-force power-up of this move
  bool magnetPull = false;       // the piece is a magnet target: walks back if it can
};

// One frame-sized action of a walk: a cut step (no movement, one step lost) or a step onto the
// next waypoint.
struct MoveAction {
  enum class Kind { Cut, Step } kind = Kind::Step;
  int to = 0;  // the waypoint stood on after the action
};

enum class Landing {
  Rest,          // the move ends where the walk ended
  Slide,         // a ladder or snake (or an unshielded cobra square without its mark)
  CobraReturn,   // a cobra square: slides back to square 1 marked for the cobra
  ShieldStops,   // a shield stopped the descent; the shield is spent
  Finish,        // the walk reached the last square
  Aborted,       // a negative count: the move ends at once
};

struct MovePlan {
  bool backward = false;
  std::vector<MoveAction> actions;  // in order; one per frame for cuts
  int walkEnd = 0;                  // waypoint where the walk ends
  Landing landing = Landing::Rest;
  int slideTo = 0;                  // waypoint of the slide, for Slide and CobraReturn
  int end = 0;                      // waypoint the piece comes to rest on
  bool ladder = false;              // the slide goes up
};

// The whole move from waypoint `from` with `steps` left. Its direction is fixed at the start:
// a magnet target walks back only when it has the squares behind it, for the whole move.
MovePlan PlanMove(const MoveRules& rules, int from, int steps);

// The landing once the walk has no steps left, on waypoint `at`.
MovePlan LandOn(const MoveRules& rules, int at);

}  // namespace coil
