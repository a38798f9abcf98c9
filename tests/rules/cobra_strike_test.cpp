/*
 * Runs FindCobraStrike for a cobra on square 50 against one table of piece positions and compares
 * distance, direction, square and seats. The nearest occupied square wins, ahead before behind at
 * equal distance, and all the seats on it are reported together.
 */
#include "rules/cobra_strike.h"

#include <gtest/gtest.h>

namespace coil::test {

TEST(CobraStrike, SearchesOneAheadOneBehindTwoAheadTwoBehindAndStrikesTheWholeSquare) {
  struct Case {
    const char* name;
    std::vector<int> squares;  // by seat; 0 is off the board
    int distance;
    bool ahead;
    std::vector<int> struck;
  };
  const Case cases[] = {
      {"one ahead before one behind", {49, 51}, 1, true, {1}},
      {"one behind when nothing is one ahead", {49, 55}, 1, false, {0}},
      {"one behind before two ahead", {52, 49}, 1, false, {1}},
      {"two ahead", {48, 52}, 2, true, {1}},
      {"two behind", {48, 30}, 2, false, {0}},
      {"every piece on the square, in seat order", {51, 20, 51, 52}, 1, true, {0, 2}},
      {"three away is out of reach", {47, 53}, 0, false, {}},
      {"a piece off the board is never struck", {0, 0}, 0, false, {}},
      {"the cobra's own square is not struck", {50}, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CobraStrike strike = FindCobraStrike(50, c.squares);
    EXPECT_EQ(strike.distance, c.distance);
    EXPECT_EQ(strike.struck, c.struck);
    if (c.distance > 0) {
      // A miss has distance 0 and no direction or square to compare. For {52, 49} the strike is
      // one behind, so the square is 50 - 1 = 49.
      EXPECT_EQ(strike.ahead, c.ahead);
      EXPECT_EQ(strike.square, c.ahead ? 50 + c.distance : 50 - c.distance);
    }
  }
}

}  // namespace coil::test
