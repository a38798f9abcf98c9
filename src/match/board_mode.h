#pragma once

#include "engine/world/component.h"

namespace coil {

// The special-board controller of "MainScene": which board is played and the flags the
// hazards raise. Classic needs none of the hazards; the other boards add them later.
class BoardMode : public Component {
 public:
  enum class Boards { Classic = 0, Cobra = 1, Rattlesnake = 2, Rainforest = 3 };

  Boards currentBoard = Boards::Classic;
  bool startRattle = false;     // a rattlesnake sweep is under way
  bool cobraEffecting = false;  // a cobra strike is under way
  int boardTurn = 0;            // moves since the last hazard

 protected:
  void Awake() override;
  void OnDestroy() override;
};

using Boards = BoardMode::Boards;

// "Classic", "Cobra", ... as shown and sent to analytics.
const char* BoardName(Boards board);

}  // namespace coil
