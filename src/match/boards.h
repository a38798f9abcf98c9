#pragma once

#include "rules/match_state.h"

namespace coil {

// The board kinds of the menu, the room properties and the match (`BoardMode::Boards`).
using Boards = BoardKind;

// "Classic", "Cobra", ... as shown and sent to analytics.
const char* BoardName(Boards board);

}  // namespace coil
