#pragma once

#include <map>

namespace coil {

// The ladders and snakes of a layout (0, 1, anything else is 2), square → square.
const std::map<int, int>& LaddersOfLayout(int layout);
const std::map<int, int>& SnakesOfLayout(int layout);

}  // namespace coil
