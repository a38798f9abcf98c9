#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/vec.h"

namespace coil::art {

// Pictures of one layout's ladders, snakes and cobras, drawn over the board picture: the
// same 4.5 × 4.5 units, 100 SVG units per scene unit, each one spanning from its foot square
// to its head square as the game's own tables place them.
struct BoardFrame {
  std::vector<Vec3> waypoints;  // square n at index n - 1, scene units
  Vec2 centre;                  // of the board, scene units
  float size = 4.5f;            // scene units
};

std::string LaddersSvg(const BoardFrame& board, const std::map<int, int>& ladders);
std::string SnakesSvg(const BoardFrame& board, const std::map<int, int>& snakes);
std::string CobrasSvg(const BoardFrame& board, const std::vector<int>& squares);

}  // namespace coil::art
