/*
 * Turns a die face into steps, and steps into a full move plan, without changing its inputs.
 * PlanMove lists the walk's actions, then LandOn decides from the last waypoint how the move ends.
 * Positions are waypoints, while the ladder map and the puddle list hold square numbers, one
 * higher.
 */
#include "rules/move_rules.h"

#include <algorithm>

namespace coil {

RollSteps StepsOfRoll(const RollState& roll, int pips) {
  RollSteps result;
  int count = pips;
  if (roll.catapult) {
    count = 2 * pips;
    result.steps = count;
    result.speed = 2;
  } else if (roll.frozen) {
    result.releasesFreeze = pips == 6;
    result.steps = 0;
  } else {
    result.steps = count;
  }
  // `count` still holds the face when frozen, so a frozen seat can be refused too. Under the
  // catapult, a 3 from waypoint 95 counts 6 and reaches 101, past 99; landing on 99 exactly is
  // allowed.
  if (roll.from + count > roll.lastWaypoint) {
    result.steps = 0;
    result.notPossible = true;
  }
  return result;
}

namespace {
bool IsPuddle(const MoveRules& rules, int square) {
  return rules.puddleSquares &&
         std::find(rules.puddleSquares->begin(), rules.puddleSquares->end(), square) != rules.puddleSquares->end();
}
}  // namespace

MovePlan LandOn(const MoveRules& rules, int at) {
  MovePlan plan;
  plan.walkEnd = plan.end = at;
  if (at >= rules.lastWaypoint) {
    plan.landing = Landing::Finish;
    return plan;
  }
  if (!rules.specialPos) return plan;
  auto special = rules.specialPos->find(at + 1);
  if (special == rules.specialPos->end()) return plan;
  int target = special->second - 1;
  plan.ladder = at < target;
  if (target < at && rules.pieceHasPower && rules.shieldInForce) {
    plan.landing = Landing::ShieldStops;
    return plan;
  }
  bool cobra = rules.cobraBoard && target < 1 && !rules.shieldInForce;
  plan.landing = cobra ? Landing::CobraReturn : Landing::Slide;
  plan.slideTo = plan.end = target;
  return plan;
}

MovePlan PlanMove(const MoveRules& rules, int from, int steps) {
  if (steps < 0) {
    MovePlan aborted;
    aborted.walkEnd = aborted.end = from;
    aborted.landing = Landing::Aborted;
    return aborted;
  }
  bool backward = rules.magnetPull && from - steps >= 0;
  std::vector<MoveAction> actions;
  int c = from;
  int r = steps;
  // Each action spends one step; a walk that reaches the last square ends there.
  while (r > 0 && c < rules.lastWaypoint) {
    // Cuts when both the square the remaining steps would end on and the next square are puddles.
    // Forward from square 11 with 3 steps and puddles 12, 13 and 14, the ends tested are 14, 13
    // and 12, so all three steps are lost.
    bool cut = backward ? IsPuddle(rules, c - r + 1) && IsPuddle(rules, c)
                        : rules.puddlesCutForward && IsPuddle(rules, c + r + 1) && IsPuddle(rules, c + 2);
    if (cut) {
      actions.push_back({MoveAction::Kind::Cut, c});
    } else {
      c += backward ? -1 : 1;
      actions.push_back({MoveAction::Kind::Step, c});
    }
    --r;
  }
  MovePlan plan = LandOn(rules, c);
  plan.backward = backward;
  plan.actions = std::move(actions);
  return plan;
}

}  // namespace coil
