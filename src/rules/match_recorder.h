#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/match_log.h"
#include "rules/match_rules.h"

namespace coil {

// The match being played on this phone: its log so far and the state its events have made.
// One per phone, app.Shared<MatchRecorder>(); every source of events (taps, countdowns, bots,
// draws, the board's hazards, other phones' messages) feeds it.
class MatchRecorder {
 public:
  // A new match; the last one's events are forgotten.
  void Begin(std::uint64_t seed, const MatchSetup& setup);
  // The set-up, which the board fills in (layout, puddles, cobras) before the first event.
  MatchSetup& Setup() { return log_.setup; }
  bool recording() const { return begun_; }
  // Online: the room's commitment to its seed, and the seed when the room reveals it.
  void SetCommitment(const std::string& commitment) { log_.commitment = commitment; }
  void Reveal(const std::string& seed) { log_.reveal = seed; }
  // The power-up kinds the player's panel offers.
  void SetLoadout(std::vector<int> kinds) { log_.loadout = std::move(kinds); }
  const std::string& Commitment() const { return log_.commitment; }
  const std::string& Revealed() const { return log_.reveal; }

  // Applies `event` and appends it to the log. A refused event is kept, so that its log stops
  // replaying exactly there, and leaves the state as it was; `refused` says why.
  const MatchStep& Feed(const MatchEvent& event);
  // What the match showed after the last move: the mover's square and the player on turn.
  // Written into the log for replays to check; false when the state says otherwise.
  bool CheckSquare(int player, int square);
  bool CheckTurn(int whosTurn);

  // A fault of ours: an event the rules refused, or a scene that differs from the state.
  void NoteFault(const std::string& what);
  int faults() const { return faults_; }
  const std::string& firstFault() const { return firstFault_; }

  const MatchState& State() const { return state_; }
  // The log with its end record: the state as it stands.
  MatchLog Log() const;
  std::size_t EventCount() const { return log_.events.size(); }
  const std::vector<LoggedEvent>& Events() const { return log_.events; }

 private:
  void StartIfFirst();
  bool begun_ = false;
  bool started_ = false;
  MatchLog log_;
  MatchState state_;
  MatchStep last_;
  std::size_t lastMove_ = 0;  // index + 1 of the last move event; 0 before the first
  int faults_ = 0;
  std::string firstFault_;
};

}  // namespace coil
