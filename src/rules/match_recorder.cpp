/*
 * Keeps a match's log and its current state in step. Events are appended first and then run
 * through the rules, whose new state is kept unless they refused the event. Begin clears what the
 * previous match left.
 */
#include "rules/match_recorder.h"

namespace coil {

void MatchRecorder::Begin(std::uint64_t seed, const MatchSetup& setup) {
  begun_ = true;
  started_ = false;
  log_ = MatchLog{};
  log_.seed = seed;
  log_.setup = setup;
  state_ = StartOfMatch(setup);
  last_ = MatchStep{};
  lastMove_ = 0;
  faults_ = 0;
  firstFault_.clear();
}

void MatchRecorder::NoteFault(const std::string& what) {
  if (faults_++ == 0) firstFault_ = what;
}

void MatchRecorder::StartIfFirst() {
  if (started_) return;
  started_ = true;
  // Begin made the state from the set-up as it was then; making it again takes in what has been
  // filled in since.
  state_ = StartOfMatch(log_.setup);
}

const MatchStep& MatchRecorder::Feed(const MatchEvent& event) {
  // The board's own draws (its layout) come before the set-up is complete; they change nothing.
  if (!std::holds_alternative<DrawEvent>(event) && !std::holds_alternative<RoomDrawEvent>(event)) StartIfFirst();
  log_.events.push_back({event});
  if (std::holds_alternative<MoveEvent>(event)) lastMove_ = log_.events.size();
  last_ = Apply(state_, event);
  if (last_.refused.empty()) state_ = last_.state;
  return last_;
}

bool MatchRecorder::CheckSquare(int player, int square) {
  if (lastMove_ == 0) return true;
  // Written before the comparison, so the log also holds a square that disagrees with the state.
  log_.events[lastMove_ - 1].square = square;
  return player >= 0 && player < MatchSetup::MAX_PLAYERS && state_.pieces[player].at + 1 == square;
}

bool MatchRecorder::CheckTurn(int whosTurn) {
  if (lastMove_ == 0) return true;
  log_.events[lastMove_ - 1].turn = whosTurn;
  return state_.whosTurn == whosTurn;
}

MatchLog MatchRecorder::Log() const {
  MatchLog log = log_;
  log.end = StateJson(started_ ? state_ : StartOfMatch(log_.setup));
  return log;
}

}  // namespace coil
