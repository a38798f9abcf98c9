#include "match/board_mode.h"

namespace coil {

void BoardMode::Awake() {}
void BoardMode::OnDestroy() {}

const char* BoardName(Boards board) {
  switch (board) {
    case Boards::Classic: return "Classic";
    case Boards::Cobra: return "Cobra";
    case Boards::Rattlesnake: return "Rattlesnake";
    case Boards::Rainforest: return "Rainforest";
  }
  return "Classic";
}

}  // namespace coil
