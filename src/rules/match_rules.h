#pragma once

#include <string>

#include "rules/match_event.h"
#include "rules/match_state.h"
#include "rules/move_rules.h"

namespace coil {

// What an event did, for the components to show.
struct MatchStep {
  MatchState state;
  // Why the event cannot happen in the state it met (out of turn, no face read, a hazard
  // that is not due); empty when it applied. A refused event leaves the state unchanged.
  std::string refused;
  RollSteps roll;          // a roll: what the face made of the steps
  MovePlan move;           // a move: the walk and its landing (no landing for a move of no steps)
  // Offline, a move: the player the turn passed to, before an extra turn the re-roll power-up
  // gives; -1 when the turn did not pass.
  int turnPassedTo = -1;
  // A move: its end makes a hazard attack due (the first one, when `firstAttack`).
  bool attackStarts = false;
  bool firstAttack = false;
  bool finished = false;   // a move ended on the last square
  bool endedMatch = false; // the event ended the match
  std::vector<int> struck; // a cobra attack: the players sent home
};

// The rules of a match: the state after `event`, and what to show. Pure: the same state and
// event give the same step on every phone and in every replay.
MatchStep Apply(const MatchState& state, const MatchEvent& event);

}  // namespace coil
