/*
 * Lays out the waypoints row by row from the bottom left, reversing the column order on odd rows.
 */
#include "scenes/board_geometry.h"

namespace coil {

std::vector<Vec3> BoardWaypoints() {
  std::vector<Vec3> points;
  points.reserve(BOARD_SIDE * BOARD_SIDE);
  float first = -BOARD_SIZE / 2 + SQUARE_SPACING / 2;
  for (int i = 0; i < BOARD_SIDE * BOARD_SIDE; ++i) {
    int row = i / BOARD_SIDE;
    // Waypoint 10 is row 1, column 9: directly above waypoint 9.
    int column = row % 2 == 0 ? i % BOARD_SIDE : BOARD_SIDE - 1 - i % BOARD_SIDE;
    points.push_back({first + column * SQUARE_SPACING, BOARD_CENTER_Y + first + row * SQUARE_SPACING, 0});
  }
  return points;
}

}  // namespace coil
