#pragma once

#include <vector>

#include "engine/world/component.h"

namespace coil {

// One puddle layout of the Rainforest board: the squares its puddles cover.
class PuddlePositions : public Component {
 public:
  std::vector<int> currentPuddlePos;  // square numbers
};

}  // namespace coil
