#pragma once

#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "rules/match_recorder.h"

namespace coil {

class App;

// The rules of the match on this phone, fed by every component that sees an event happen.
// A refused event, or a scene that shows what the rules did not say, is a fault of ours: the
// debug log says which event.
const MatchStep& FeedMatch(App& app, const MatchEvent& event);
// A new match on this phone. From here on the turn the components read
// (app.Shared<LudoController>().whosTurn) is the rules' turn, written only here and by FeedMatch.
void BeginMatch(App& app, std::uint64_t seed, const MatchSetup& setup);
// The phone has left its match (home): no turn is shown but the first; the log is kept.
void LeaveMatchView(App& app);

// Offline, a tap of the player's on the power-up panel or on a seat offered as a target
// (ChoiceEvent); online the taps become the room's messages, which every phone logs alike.
void FeedChoice(App& app, const std::string& tap, int target = -1);

// Every event the rules applied, with what they made of it, for the views that give it a cue:
// app.Shared<MatchFeedSignal>().applied.
struct MatchFeedSignal {
  Signal<const MatchEvent&, const MatchStep&> applied;
};
// After a move: the square the piece came to rest on and the player the turn passed to.
void CheckMoveEnd(App& app, int player, int square);
void CheckTurnPassed(App& app, int whosTurn);

}  // namespace coil
