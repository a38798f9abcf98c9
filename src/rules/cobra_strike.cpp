/*
 * Searches outward from the cobra and stops at the first occupied square, so a nearer piece
 * shields those farther off.
 */
#include "rules/cobra_strike.h"

namespace coil {

CobraStrike FindCobraStrike(int cobraSquare, const std::vector<int>& squares) {
  CobraStrike strike;
  for (int d = 1; d <= COBRA_REACH; ++d) {
    for (bool ahead : {true, false}) {
      int target = ahead ? cobraSquare + d : cobraSquare - d;
      for (int i = 0; i < static_cast<int>(squares.size()); ++i) {
        // The test for 0 matters for a cobra on square 1, whose first target behind is 0.
        if (squares[i] > 0 && squares[i] == target) strike.struck.push_back(i);
      }
      if (!strike.struck.empty()) {
        strike.distance = d;
        strike.ahead = ahead;
        strike.square = target;
        return strike;
      }
    }
  }
  return strike;
}

}  // namespace coil
