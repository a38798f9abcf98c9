#pragma once

#include <vector>

#include "engine/core/vec.h"

namespace coil {

// The board of "MainScene": 10 by 10 squares around the screen's centre, square 1 at the
// bottom left, rows running left and right by turns.
inline constexpr int BOARD_SIDE = 10;
inline constexpr float SQUARE_SPACING = 0.45f;  // scene units: one step takes 0.45 s at speed 1
inline constexpr float BOARD_SIZE = BOARD_SIDE * SQUARE_SPACING;
inline constexpr float BOARD_CENTER_Y = 0;

// Waypoint i is square i + 1; all lie at z = 0.
std::vector<Vec3> BoardWaypoints();

// Cobra squares of each layout: clear of every layout's ladder feet and of squares 1 and 100.
inline constexpr int COBRA_SQUARES[3][3] = {{47, 66, 93}, {27, 54, 97}, {44, 69, 96}};

}  // namespace coil
