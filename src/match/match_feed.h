#pragma once

#include "rules/match_recorder.h"

namespace coil {

class App;

// The rules of the match on this phone, fed by every component that sees an event happen.
// A refused event, or a scene that shows what the rules did not say, is a fault of ours: the
// debug log says which event.
const MatchStep& FeedMatch(App& app, const MatchEvent& event);
// After a move: the square the piece came to rest on and the player the turn passed to.
void CheckMoveEnd(App& app, int player, int square);
void CheckTurnPassed(App& app, int whosTurn);

}  // namespace coil
