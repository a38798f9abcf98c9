#pragma once

#include <vector>

#include "scenes/board_geometry.h"

namespace coil {

// Rainforest puddles: for each board layout, three puddle layouts of three runs each. No
// puddle lies on a ladder's or snake's end of its layout, nor on square 1 or 100, so a slide
// never comes to rest in one.
inline const std::vector<int> PUDDLE_SQUARES[3][3] = {
    {{12, 13, 14, 44, 45, 81, 82, 83}, {22, 23, 55, 56, 57, 91, 92, 93}, {7, 8, 9, 63, 64, 65, 77, 78}},
    {{8, 9, 10, 45, 46, 47, 82, 83, 84}, {14, 15, 16, 53, 54, 55, 92, 93}, {24, 25, 63, 64, 65, 76, 77, 78}},
    {{10, 11, 12, 43, 44, 86, 87, 88}, {23, 24, 25, 61, 62, 63, 91, 92}, {6, 7, 8, 46, 47, 48, 77, 78, 79}},
};

// Rattlesnakes start off the board: a row snake left of its row, a column snake below its
// column, one square's spacing beyond the edge, so a run of 6.5 units crosses the whole board.
inline constexpr float RATTLE_START_OFFSET = BOARD_SIZE / 2 + 1.0f;  // from the board's centre
inline constexpr int RATTLE_FIRST_ROW = 2;                             // rows 3 to 10: squares 21 to 100
inline constexpr float RATTLE_SPEED = 2.5f;                            // scene units per second

}  // namespace coil
