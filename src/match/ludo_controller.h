#pragma once

#include "match/boards.h"

namespace coil {

// The shared match settings of one phone: app.Shared<LudoController>().
struct LudoController {
  int numberOfPlayers = 0;
  bool isOffline = false;  // kept for the record; whether a match is offline is DataTransferInfo's
  int whosTurn = 0;        // player index on turn: the rules' (written by FeedMatch and BeginMatch only)
  Boards boards = Boards::Classic;
};

}  // namespace coil
