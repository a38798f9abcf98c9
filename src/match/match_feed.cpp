/*
 * Passes match events to the shared MatchRecorder and copies its turn into
 * LudoController::whosTurn. BeginMatch() starts the recording, FeedMatch() hands in an event and
 * tells the signal's listeners if it was applied, and CheckMoveEnd() and CheckTurnPassed() compare
 * what the scene shows with the recorder's state. Refusals and mismatches go through Fault(),
 * which notes them in the recorder and the log and lets the caller carry on.
 */
#include "match/match_feed.h"

#include <string>

#include "engine/app/app.h"
#include "match/ludo_controller.h"

namespace coil {

namespace {
std::string LastEvent(const MatchRecorder& recorder, const MatchEvent& event) {
  return "event " + std::to_string(recorder.EventCount()) + " (" + std::string(EventName(event)) + ")";
}

void ShowRulesTurn(App& app, const MatchRecorder& recorder) {
  app.Shared<LudoController>().whosTurn = recorder.State().whosTurn;
}

void Fault(App& app, MatchRecorder& recorder, const std::string& what) {
  recorder.NoteFault(what);
  app.log().LogError("MatchRules: " + what);
}
}  // namespace

const MatchStep& FeedMatch(App& app, const MatchEvent& event) {
  MatchRecorder& recorder = app.Shared<MatchRecorder>();
  const MatchStep& step = recorder.Feed(event);
  // The turn is copied before the signal fires, so listeners that read whosTurn already see the
  // turn after this event.
  ShowRulesTurn(app, recorder);
  if (!step.refused.empty()) {
    Fault(app, recorder, LastEvent(recorder, event) + " refused: " + step.refused);
  } else {
    app.Shared<MatchFeedSignal>().applied.Invoke(event, step);
  }
  return step;
}

void BeginMatch(App& app, std::uint64_t seed, const MatchSetup& setup) {
  MatchRecorder& recorder = app.Shared<MatchRecorder>();
  recorder.Begin(seed, setup);
  ShowRulesTurn(app, recorder);
}

void LeaveMatchView(App& app) { app.Shared<LudoController>().whosTurn = 0; }

void FeedChoice(App& app, const std::string& tap, int target) {
  const MatchRecorder& recorder = app.Shared<MatchRecorder>();
  // Taps before a recording has begun, or in an online match, are dropped without a fault.
  if (!recorder.recording() || recorder.State().setup.online) return;
  FeedMatch(app, ChoiceEvent{recorder.State().setup.human, tap, target});
}

void CheckMoveEnd(App& app, int player, int square) {
  MatchRecorder& recorder = app.Shared<MatchRecorder>();
  if (!recorder.CheckSquare(player, square)) {
    // The rules count waypoints from 0 and the scene counts squares from 1, hence the + 1 in the
    // message: a piece at 9 is reported as square 10.
    Fault(app, recorder,
          "after event " + std::to_string(recorder.EventCount()) + " player " + std::to_string(player) +
              " stands on square " + std::to_string(square) + ", the rules say " +
              std::to_string(recorder.State().pieces[player].at + 1));
  }
}

void CheckTurnPassed(App& app, int whosTurn) {
  MatchRecorder& recorder = app.Shared<MatchRecorder>();
  if (!recorder.CheckTurn(whosTurn)) {
    Fault(app, recorder,
          "after event " + std::to_string(recorder.EventCount()) + " player " + std::to_string(whosTurn) +
              " is on turn, the rules say player " + std::to_string(recorder.State().whosTurn));
  }
}

}  // namespace coil
