#pragma once

#include <vector>

namespace coil {

// Whom one cobra strikes: one square ahead, one behind, two ahead, two behind, the first of
// these with a piece on it; every piece on that square is struck.
struct CobraStrike {
  int distance = 0;      // 1 or 2; 0 when no piece is within reach
  bool ahead = false;    // the struck square is past the cobra's on the path
  int square = 0;        // the struck square; 0 when none
  std::vector<int> struck;  // indexes into the squares given, in their order
};

inline constexpr int COBRA_REACH = 2;  // squares

// `squares` holds each piece's square (1..100) in seat order; 0 for a piece that is not on
// the board (finished or gone), which nothing strikes.
CobraStrike FindCobraStrike(int cobraSquare, const std::vector<int>& squares);

}  // namespace coil
