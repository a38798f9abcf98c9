/*
 * Maps a board kind to its name; a value outside the enum falls back to "Classic".
 */
#include "match/boards.h"

namespace coil {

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
