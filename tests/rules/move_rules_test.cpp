/*
 * Checks the two halves of a move apart from any match state. StepsOfRoll turns a face into a step
 * count and speed, and PlanMove turns a starting waypoint and a count into a list of actions, a
 * landing and an end. Special squares and puddles are given to the planner as 1-based squares, but
 * it takes and returns waypoints.
 */
#include <gtest/gtest.h>

#include "rules/move_rules.h"
#include "rules/board_layouts.h"

namespace coil::test {

TEST(MoveRules, AFaceBecomesStepsUnderCatapultFreezeAndTheExactFinish) {
  struct Case {
    const char* name;
    // Filled in order: waypoint, last waypoint, catapult, frozen. A catapult three from 93 gives
    // 93 + 6 = 99 and fits; a catapult six from 89 gives 101, so the result is no steps and
    // notPossible.
    RollState roll;
    int pips;
    RollSteps expected;
  };
  const Case cases[] = {
      {"plain four", {10}, 4, {4, 1, false, false}},
      {"catapult doubles the face and the speed", {10, 99, true}, 4, {8, 2, false, false}},
      {"catapult six from 90 would pass the end", {89, 99, true}, 6, {0, 2, false, true}},
      {"catapult three from 93 ends exactly", {93, 99, true}, 3, {6, 2, false, false}},
      {"frozen five stays", {10, 99, false, true}, 5, {0, 1, false, false}},
      {"frozen six releases without moving", {10, 99, false, true}, 6, {0, 1, true, false}},
      {"catapult overrides the freeze", {10, 99, true, true}, 3, {6, 2, false, false}},
      {"five from square 95 finishes", {94}, 5, {5, 1, false, false}},
      {"six from square 95 is not possible", {94}, 6, {0, 1, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RollSteps got = StepsOfRoll(c.roll, c.pips);
    EXPECT_EQ(got.steps, c.expected.steps);
    EXPECT_EQ(got.speed, c.expected.speed);
    EXPECT_EQ(got.releasesFreeze, c.expected.releasesFreeze);
    EXPECT_EQ(got.notPossible, c.expected.notPossible);
  }
}

// Squares (1-based) in the table; the rules speak waypoints.
TEST(MoveRules, AWalkEndsWhereLaddersSnakesShieldsCobrasAndPuddlesSay) {
  // The planner takes one map for ladders and snakes together. emplace keeps an existing key, so a
  // ladder would win over a snake starting on the same square.
  const std::map<int, int> layout0 = [] {
    std::map<int, int> special = LaddersOfLayout(0);
    for (auto [from, to] : SnakesOfLayout(0)) special.emplace(from, to);
    return special;
  }();
  // The cobra board has ladders but no snakes here, and its cobra square is an entry leading to 1.
  // The rules' cobraBoard flag is what makes landing there a CobraReturn and not a Slide.
  const std::map<int, int> cobras = [] {
    std::map<int, int> special = LaddersOfLayout(0);
    special.emplace(47, 1);
    return special;
  }();
  const std::vector<int> puddles = {10, 11, 12};
  struct Case {
    const char* name;
    int from, steps;
    bool shield, power, magnet, cobraBoard, rainforest;
    Landing landing;
    int end;
    // Steps that were counted but not walked. From 8 with four steps, one is walked to 9 and three
    // are cut.
    int cuts = 0;
  };
  const Case cases[] = {
      {"plain walk", 6, 3, false, false, false, false, false, Landing::Rest, 9},
      {"ladder 5 to 15", 2, 3, false, false, false, false, false, Landing::Slide, 15},
      {"snake 18 to 2", 14, 4, false, false, false, false, false, Landing::Slide, 2},
      {"shield stops the snake", 14, 4, true, true, false, false, false, Landing::ShieldStops, 18},
      {"shield flag without the piece's power does not", 14, 4, true, false, false, false, false, Landing::Slide, 2},
      {"shield still climbs a ladder", 2, 3, true, true, false, false, false, Landing::Slide, 15},
      {"exactly on 100 finishes", 95, 5, false, false, false, false, false, Landing::Finish, 100},
      {"magnet pulls back five", 20, 5, false, false, true, false, false, Landing::Rest, 15},
      {"magnet back onto a ladder's foot climbs", 10, 5, false, false, true, false, false, Landing::Slide, 15},
      {"magnet with too few squares behind walks forward", 3, 5, false, false, true, false, false, Landing::Rest, 8},
      {"magnet to square 1 exactly", 6, 5, false, false, true, false, false, Landing::Rest, 1},
      {"cobra square sends home, marked", 44, 3, false, false, false, true, false, Landing::CobraReturn, 1},
      {"shielded cobra square stays", 44, 3, true, true, false, true, false, Landing::ShieldStops, 47},
      {"rainforest: a four from 8 stops on 9", 8, 4, false, false, false, false, true, Landing::Rest, 9, 3},
      {"rainforest: a five from 8 ends on 13", 8, 5, false, false, false, false, true, Landing::Rest, 13},
      {"puddles cut forward only on the rainforest", 8, 4, false, false, false, false, false, Landing::Rest, 12},
      {"magnet back into puddles stops before them", 14, 3, false, false, true, false, false, Landing::Rest, 13, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveRules rules;
    // The rules keep pointers to the map and to the puddle list, so these must live as long as the
    // rules are used.
    rules.specialPos = c.cobraBoard ? &cobras : &layout0;
    rules.puddleSquares = &puddles;
    // The puddles are present in all the rows, but this flag decides only about forward walks. A
    // magnet's pull from 14 by three would end in puddle 11 and stops on 13 without the flag.
    rules.puddlesCutForward = c.rainforest;
    rules.cobraBoard = c.cobraBoard;
    // A shield works only with both this flag and the piece's power set; with the flag alone, the
    // piece on 18 still slides to 2.
    rules.shieldInForce = c.shield;
    rules.pieceHasPower = c.power;
    rules.magnetPull = c.magnet;
    MovePlan plan = PlanMove(rules, c.from - 1, c.steps);
    EXPECT_EQ(plan.landing, c.landing);
    EXPECT_EQ(plan.end + 1, c.end);
    // Cut steps are counted as actions too, so the list is as long as the roll even when the piece
    // stops early.
    EXPECT_EQ(static_cast<int>(plan.actions.size()), c.steps) << "one action per step";
    int cuts = 0;
    for (const MoveAction& a : plan.actions) cuts += a.kind == MoveAction::Kind::Cut;
    EXPECT_EQ(cuts, c.cuts);
  }
}

TEST(MoveRules, PathsVisitEverySquareInOrderAndStopAtTheLast) {
  MoveRules rules;
  MovePlan forward = PlanMove(rules, 3, 3);
  // Stops the test before the indexing below could read past a list that is too short.
  ASSERT_EQ(forward.actions.size(), 3u);
  EXPECT_EQ(forward.actions[0].to, 4);
  EXPECT_EQ(forward.actions[2].to, 6);
  rules.magnetPull = true;
  MovePlan back = PlanMove(rules, 10, 2);
  EXPECT_TRUE(back.backward);
  EXPECT_EQ(back.actions[0].to, 9);
  EXPECT_EQ(back.actions[1].to, 8);

  // A count that the dice would refuse still never walks past the board.
  rules.magnetPull = false;
  // From waypoint 97, five steps would lead to 102, and the plan ends on 99 as a finish.
  MovePlan past = PlanMove(rules, 97, 5);
  EXPECT_EQ(past.landing, Landing::Finish);
  EXPECT_EQ(past.end, 99);
  EXPECT_EQ(PlanMove(rules, 40, -1).landing, Landing::Aborted);
}

}  // namespace coil::test
