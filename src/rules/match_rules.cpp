/*
 * Computes the next state of a match from the current one and an event. Apply picks the handler
 * for the event's type; the handler checks that the event fits the state, then changes a copy of
 * it inside the returned step. A turn normally runs roll, walk, move: the roll stores the steps in
 * the piece, the move plays them and then settles finishing, the attack count, the turn and the
 * power-ups, in that order. Offline the move passes the turn on by itself, while online a turn
 * event does so and a finish event does the ranking.
 */
#include "rules/match_rules.h"

#include <algorithm>
#include <string>

#include "rules/board_layouts.h"
#include "rules/cobra_strike.h"

namespace coil {

std::map<int, int> MatchSetup::SpecialSquares() const {
  std::map<int, int> special = LaddersOfLayout(layout);
  // One destination per square: a cobra or snake never overrides a ladder's foot.
  if (board == BoardKind::Cobra) {
    // Destination 1 is the first square, so a cobra sends the piece home. emplace keeps an entry
    // that is already there: with a ladder from 4 to 14 in the map, a cobra on 4 adds nothing.
    for (int square : cobras) special.emplace(square, 1);
  } else if (!snakesDisabled) {
    for (auto [from, to] : SnakesOfLayout(layout)) special.emplace(from, to);
  }
  return special;
}

int MatchState::ActivePlayers() const {
  int active = 0;
  for (int p = 0; p < setup.players; ++p) active += pieces[p].left ? 0 : 1;
  return active;
}

MatchState StartOfMatch(const MatchSetup& setup) {
  MatchState state;
  state.setup = setup;
  // Keeps each player index below `players` within the pieces array: a set-up for 1 player becomes
  // 2, one for 6 becomes 4.
  state.setup.players = std::clamp(setup.players, 2, MatchSetup::MAX_PLAYERS);
  return state;
}

namespace {

bool Ranked(const MatchState& s, int player) {
  return std::find(s.ranking.begin(), s.ranking.end(), player) != s.ranking.end();
}

bool ValidPlayer(const MatchState& s, int player) { return player >= 0 && player < s.setup.players; }

std::string Name(int player) { return "player " + std::to_string(player); }

// The match ends and every end completes the ranking, also the offline human's early finish:
// the players not yet ranked follow in index order (after those still in the room, when
// `inRoomFirst`), so the results list all.
void EndMatch(MatchState& s, MatchStep& step, bool inRoomFirst = false) {
  if (inRoomFirst) {
    for (int p = 0; p < s.setup.players; ++p) {
      if (!s.pieces[p].left && !Ranked(s, p)) s.ranking.push_back(p);
    }
  }
  // Adds whoever is still missing. With ranking {2} and player 1 gone from a match of four, the
  // result is 2, 0, 3, 1 when those in the room go first, and 2, 0, 1, 3 otherwise.
  for (int p = 0; p < s.setup.players; ++p) {
    if (!Ranked(s, p)) s.ranking.push_back(p);
  }
  s.gameOver = true;
  step.endedMatch = true;
}

void Finish(MatchState& s, int player, MatchStep& step) {
  step.finished = true;
  if (!s.setup.online) {
    s.ranking.push_back(player);
    // The last player left has nobody to race: with three players the second finisher gives 2 + 1
    // >= 3 and ends the match.
    bool lastButOne = static_cast<int>(s.ranking.size()) + 1 >= s.setup.players;
    if (player == s.setup.human || lastButOne) EndMatch(s, step);
  }
  // Online the finisher's phone tells the room, whose message ranks it.
  s.pieces[player].finished = true;
}

// The attack rhythm at the end of a move: the first attack once every player has ended a move
// on square 21 or beyond, then one every ten ends of moves.
void CountAttackRhythm(MatchState& s, int player, MatchStep& step) {
  if (!s.setup.HasAttacks()) return;
  if (!s.attacksBegun && s.pieces[player].at >= MatchState::FIRST_ATTACK_INDEX) {
    // A player is listed once, so the list's size counts different players. One sent home later
    // stays on it.
    if (std::find(s.above2ndRow.begin(), s.above2ndRow.end(), player) == s.above2ndRow.end()) {
      s.above2ndRow.push_back(player);
    }
    if (static_cast<int>(s.above2ndRow.size()) == s.setup.players) {
      s.attacksBegun = true;
      s.attackStartedThisEnd = true;
      // A move that also ended the match begins the rhythm but makes no attack due.
      s.attackDue = !s.gameOver;
      step.attackStarts = step.firstAttack = s.attackDue;
    }
  }
}

// Counts an end of move towards the next attack; true when it makes one due.
bool CountEndOfMove(MatchState& s) {
  if (!s.setup.HasAttacks() || !s.attacksBegun) return false;
  // boardTurn is raised before it is tested: from 0, the tenth counted end makes it 10 and an
  // attack due. The modulo lets the count run on to 20 if no attack has reset it by then.
  if (s.attackStartedThisEnd) {
    // The end that began the attacks is not one of the ten before the next.
    s.attackStartedThisEnd = false;
  } else if (++s.boardTurn % MatchState::ATTACK_EVERY == 0 && !s.gameOver) {
    s.attackDue = true;
    return true;
  }
  return false;
}

// Passes the turn to the next player who has not finished. With three players, player 0 finished
// and player 2 moving, the turn goes from 2 to 3, wraps to 0 and is pushed on to 1. The limit on
// tries ends the search after one round even if all have finished.
void AdvanceTurn(MatchState& s, MatchStep& step) {
  int count = s.setup.players;
  ++s.whosTurn;
  if (CountEndOfMove(s)) step.attackStarts = true;
  if (s.whosTurn >= count) s.whosTurn = 0;
  // Finished players are skipped until everyone is ranked; once round, whoever is there.
  for (int tries = 0; tries < count && s.pieces[s.whosTurn].finished && static_cast<int>(s.ranking.size()) < count;
       ++tries) {
    if (++s.whosTurn >= count) s.whosTurn = 0;
  }
}

// How the power-ups of a move end, once the turn has moved on.
void EndMovePowerups(MatchState& s, int player) {
  PieceState& piece = s.pieces[player];
  // Remembered because the extra turn clears the flag before the next test reads it; otherwise the
  // piece would keep hasPower after its re-roll was spent.
  bool rerollWasActive = s.reroll;
  if (s.reroll && player == s.setup.human && !piece.finished) {
    s.whosTurn = 0;
    s.reroll = false;
  }
  // Only a piece marked at its roll uses these up. A power-up switched on after that roll stays in
  // force when the move of an unmarked piece ends.
  if (piece.hasPower && (s.catapult || s.shield || rerollWasActive)) {
    piece.hasPower = false;
    s.reroll = s.shield = s.catapult = false;
  }
  if (piece.magnetPull) {
    piece.magnetPull = false;
    piece.hasPower = false;
    s.magnet = false;
  }
}

// The step carries the state it was given, so a handler can refuse even after changing its own
// copy: that copy is simply dropped.
MatchStep Refuse(const MatchState& state, std::string why) {
  MatchStep step;
  step.state = state;
  step.refused = std::move(why);
  return step;
}

// Empty when the player may act. The index is checked first, as the callers go on to use it on the
// pieces array.
std::string OnTurn(const MatchState& s, int player, const char* what) {
  if (!ValidPlayer(s, player)) return Name(player) + " is not in this match";
  if (s.gameOver) return "the match is over";
  if (player != s.whosTurn) return Name(player) + " " + what + " on " + Name(s.whosTurn) + "'s turn";
  return {};
}

MatchStep ApplyRoll(const MatchState& state, const RollEvent& e) {
  if (std::string why = OnTurn(state, e.player, "rolls"); !why.empty()) return Refuse(state, why);
  // Faces are counted from 0, so the steps are worked out from face + 1: face 5 is a six.
  if (e.face < 0 || e.face > 5) return Refuse(state, "face " + std::to_string(e.face) + " is not 0..5");
  if (state.pieces[e.player].rolled) return Refuse(state, Name(e.player) + " rolls again before moving");
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  PieceState& piece = s.pieces[e.player];
  step.roll = StepsOfRoll({piece.at, MatchState::LAST_WAYPOINT, s.catapult, piece.frozen}, e.face + 1);
  // The release ends the match-wide freeze as well as the piece's own, and it comes before the
  // power-up test below, so a freeze that has just ended does not mark the piece as having power.
  if (step.roll.releasesFreeze) {
    piece.frozen = false;
    s.freeze = false;
  }
  // Decided at the roll and kept for the move, which hands it to the move rules and uses it up at
  // its end.
  if (s.AnyPowerInForce()) piece.hasPower = true;
  piece.rolled = true;
  piece.walking = false;
  piece.steps = step.roll.steps;
  return step;
}

MatchStep ApplyWalk(const MatchState& state, const WalkEvent& e) {
  if (std::string why = OnTurn(state, e.player, "walks"); !why.empty()) return Refuse(state, why);
  if (!state.pieces[e.player].rolled) return Refuse(state, Name(e.player) + " walks with no face read");
  MatchStep step;
  step.state = state;
  // Position and steps stay as they are until the move event. The mark only tells a later hit
  // whether the piece had set off, and a move is accepted without it.
  step.state.pieces[e.player].walking = true;
  return step;
}

MatchStep ApplyMove(const MatchState& state, const MoveEvent& e) {
  if (std::string why = OnTurn(state, e.player, "moves"); !why.empty()) return Refuse(state, why);
  if (!state.pieces[e.player].rolled) return Refuse(state, Name(e.player) + " moves with no face read");
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  PieceState& piece = s.pieces[e.player];
  // A move of no steps ends where it stands; only a walk lands.
  if (piece.steps > 0) {
    // The rules below hold pointers to this map and to the puddles of the set-up, so both must
    // live until PlanMove returns.
    const std::map<int, int> special = s.setup.SpecialSquares();
    MoveRules rules;
    rules.lastWaypoint = MatchState::LAST_WAYPOINT;
    rules.specialPos = &special;
    rules.puddleSquares = &s.setup.puddles;
    rules.puddlesCutForward = s.setup.board == BoardKind::Rainforest;
    rules.cobraBoard = s.setup.board == BoardKind::Cobra;
    rules.shieldInForce = s.shield;
    rules.pieceHasPower = piece.hasPower;
    rules.magnetPull = piece.magnetPull;
    step.move = PlanMove(rules, piece.at, piece.steps);
    piece.at = step.move.end;
    // A shield that stopped a landing is spent at once, along with the piece's mark, so the
    // power-up step at the end of the move finds neither.
    if (step.move.landing == Landing::ShieldStops) {
      s.shield = false;
      piece.hasPower = false;
    }
  } else {
    step.move.walkEnd = step.move.end = piece.at;
  }
  piece.rolled = piece.walking = false;
  piece.steps = 0;
  ++s.moves;
  // Comes before the attack count, which reads the gameOver flag that a finish may set. The test
  // of `finished` keeps a piece already home from being ranked twice.
  if (piece.at == MatchState::LAST_WAYPOINT && !piece.finished) Finish(s, e.player, step);
  // Must run before the end of move is counted: it sets attackStartedThisEnd, which CountEndOfMove
  // clears within the same move, so boardTurn is still 0 after the end that began the attacks.
  CountAttackRhythm(s, e.player, step);
  // Online the mover's phone hands the turn on with a message of its own.
  if (s.setup.online) {
    if (CountEndOfMove(s)) step.attackStarts = true;
  } else {
    AdvanceTurn(s, step);
    step.turnPassedTo = s.whosTurn;
  }
  // Comes last because an extra turn overwrites the whosTurn that AdvanceTurn has just set, while
  // turnPassedTo keeps the earlier answer.
  EndMovePowerups(s, e.player);
  return step;
}

MatchStep ApplyTurn(const MatchState& state, const TurnEvent& e) {
  if (!ValidPlayer(state, e.player) || !ValidPlayer(state, e.last)) return Refuse(state, "no such player");
  if (!state.setup.online) return Refuse(state, "offline the rules pass the turn themselves");
  // `last` is the player giving the turn up and must be the one on turn here, so a repeated or
  // late hand-over is refused once the turn has moved to someone else.
  if (e.last != state.whosTurn) return Refuse(state, Name(e.last) + " hands on " + Name(state.whosTurn) + "'s turn");
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  // A face that could not be played is dropped with the turn.
  s.pieces[e.last].rolled = s.pieces[e.last].walking = false;
  s.pieces[e.last].steps = 0;
  s.whosTurn = e.player;
  // A catapult or a swap does not outlast the turn online; the other power-ups in force are left
  // alone.
  s.catapult = false;
  s.swap = false;
  // The event's count replaces the one kept here, so the next attack is reckoned from the sender's
  // number.
  s.boardTurn = e.boardTurn;
  return step;
}

MatchStep ApplyReroll(const MatchState& state, const RerollEvent& e) {
  if (std::string why = OnTurn(state, e.player, "re-rolls"); !why.empty()) return Refuse(state, why);
  if (!state.pieces[e.player].rolled) return Refuse(state, Name(e.player) + " re-rolls with no face read");
  MatchStep step;
  step.state = state;
  // Dropping the face lets ApplyRoll accept another from the same player. The piece stays put, the
  // turn does not pass and no end of move is counted.
  step.state.pieces[e.player].rolled = step.state.pieces[e.player].walking = false;
  step.state.pieces[e.player].steps = 0;
  return step;
}

MatchStep ApplyPower(const MatchState& state, const PowerEvent& e) {
  if (state.gameOver) return Refuse(state, "the match is over");
  if (!ValidPlayer(state, e.player)) return Refuse(state, Name(e.player) + " is not in this match");
  bool needsTarget = e.change == PowerChange::MagnetMark || e.change == PowerChange::MagnetUnmark ||
                     e.change == PowerChange::Unfreeze || e.change == PowerChange::Swapped ||
                     e.change == PowerChange::Frozen;
  // The changes named above index the pieces by target, so they need a valid one. The others
  // accept a negative target as none: -1 with ShieldOn passes, 7 is refused.
  if ((needsTarget || e.target >= 0) && !ValidPlayer(state, e.target)) {
    return Refuse(state, "target " + std::to_string(e.target) + " is not in this match");
  }
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  switch (e.change) {
    case PowerChange::ShieldOn: s.shield = true; break;
    case PowerChange::CatapultOn: s.catapult = true; break;
    case PowerChange::CatapultOff: s.catapult = false; break;
    case PowerChange::MagnetMark: s.pieces[e.target].magnetPull = true; break;
    case PowerChange::MagnetUnmark: s.pieces[e.target].magnetPull = false; break;
    case PowerChange::MagnetOn: s.magnet = true; break;
    case PowerChange::FreezeOn: s.freeze = true; break;
    // Marks a single piece, while FreezeOn sets the match-wide flag; Unfreeze clears both.
    case PowerChange::Frozen: s.pieces[e.target].frozen = true; break;
    case PowerChange::Unfreeze:
      s.pieces[e.target].frozen = false;
      s.freeze = false;
      break;
    case PowerChange::SwapOn: s.swap = true; break;
    // Only the positions change hands. No landing is worked out, so a piece swapped onto a
    // ladder's foot stays there.
    case PowerChange::Swapped: std::swap(s.pieces[e.player].at, s.pieces[e.target].at); break;
    case PowerChange::SwapEnd: s.swap = false; break;
    case PowerChange::RerollOn: s.reroll = true; break;
  }
  return step;
}

MatchStep ApplyAttack(const MatchState& state, const AttackEvent& e) {
  if (!state.setup.HasAttacks()) return Refuse(state, "this board has no attacks");
  if (!state.attackDue) return Refuse(state, "no attack is due");
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  s.attackDue = false;
  // Restarts the count, so ten more ends of moves pass before the next attack is due.
  s.boardTurn = 0;
  if (s.setup.board == BoardKind::Rattlesnake) {
    (void)e;  // where the snakes run is the board's; whom they touch arrives as hits
    s.sweeping = true;
    return step;
  }
  // Holds one square per player, in index order, because the strike's results are used as player
  // indexes. That is why a finished piece gets 0 instead of being left out.
  std::vector<int> squares;
  for (int p = 0; p < s.setup.players; ++p) {
    const PieceState& piece = s.pieces[p];
    // A finished piece has left the board, and nothing strikes it.
    squares.push_back(piece.finished ? 0 : piece.at + 1);
  }
  // Each strike reaches its piece after a delay, as a hit; a piece two cobras strike goes home once.
  for (int cobra : s.setup.cobras) {
    for (int p : FindCobraStrike(cobra, squares).struck) {
      // Two cobras striking player 1 leave {1, 1} here but {1} in step.struck, so both hits that
      // follow find a strike to use up.
      s.strikes.push_back(p);
      if (std::find(step.struck.begin(), step.struck.end(), p) == step.struck.end()) step.struck.push_back(p);
    }
  }
  return step;
}

MatchStep ApplyHit(const MatchState& state, const HitEvent& e) {
  if (!ValidPlayer(state, e.player)) return Refuse(state, Name(e.player) + " is not in this match");
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  // On the cobra board a hit uses up one strike that is on its way. Elsewhere hits are accepted
  // for as long as a sweep lasts, except for a piece already on the last square.
  if (s.setup.board == BoardKind::Cobra) {
    auto strike = std::find(s.strikes.begin(), s.strikes.end(), e.player);
    if (strike == s.strikes.end()) return Refuse(state, "no cobra strike is on its way to " + Name(e.player));
    s.strikes.erase(strike);
  } else if (!s.sweeping) {
    return Refuse(state, "no rattlesnake sweep is under way");
  } else if (s.pieces[e.player].at >= MatchState::LAST_WAYPOINT) {
    return Refuse(state, Name(e.player) + " has finished");
  }
  PieceState& piece = s.pieces[e.player];
  piece.at = 0;
  // A piece hit on its walk, or set off while on its way home, has lost the move: its player
  // rolls again. One hit before it sets off (in the re-roll window) walks the face from square 1.
  if (piece.walking) {
    piece.rolled = piece.walking = false;
    piece.steps = 0;
  }
  return step;
}

MatchStep ApplySweepEnd(const MatchState& state) {
  if (!state.sweeping) return Refuse(state, "no rattlesnake sweep is under way");
  MatchStep step;
  step.state = state;
  // Hits that arrive after this are refused.
  step.state.sweeping = false;
  return step;
}

MatchStep ApplyLeave(const MatchState& state, const LeaveEvent& e) {
  if (!ValidPlayer(state, e.player)) return Refuse(state, Name(e.player) + " is not in this match");
  if (state.pieces[e.player].left) return Refuse(state, Name(e.player) + " has already left");
  MatchStep step;
  step.state = state;
  // The piece keeps its place and its turn. The mark lowers ActivePlayers, which a finish is
  // measured against, and puts the player behind those still in the room when the match is ended
  // by a game-over event.
  step.state.pieces[e.player].left = true;
  return step;
}

MatchStep ApplyFinish(const MatchState& state, const FinishEvent& e) {
  if (!ValidPlayer(state, e.player)) return Refuse(state, Name(e.player) + " is not in this match");
  if (Ranked(state, e.player)) return Refuse(state, Name(e.player) + " is already ranked");
  MatchStep step;
  step.state = state;
  MatchState& s = step.state;
  s.ranking.push_back(e.player);
  s.pieces[e.player].finished = true;
  step.finished = true;
  // One active player may remain unranked. With four in the room the third finish ends the match
  // (3 >= 3); with one gone, the second does (2 >= 2).
  if (static_cast<int>(s.ranking.size()) >= s.ActivePlayers() - 1 && !s.gameOver) EndMatch(s, step);
  return step;
}

MatchStep ApplyPlace(const MatchState& state, const PlaceEvent& e) {
  if (!ValidPlayer(state, e.player)) return Refuse(state, Name(e.player) + " is not in this match");
  if (e.square < 1 || e.square > MatchState::LAST_WAYPOINT + 1) {
    return Refuse(state, "square " + std::to_string(e.square) + " is not 1..100");
  }
  MatchStep step;
  step.state = state;
  // Squares count from 1 and waypoints from 0, so square 100 is waypoint 99. No landing or finish
  // follows from being placed.
  step.state.pieces[e.player].at = e.square - 1;
  return step;
}

MatchStep ApplyGameOver(const MatchState& state) {
  if (state.gameOver) return Refuse(state, "the match is already over");
  MatchStep step;
  step.state = state;
  // Players still in the room are ranked ahead of those who left.
  EndMatch(step.state, step, true);
  return step;
}

}  // namespace

MatchStep Apply(const MatchState& state, const MatchEvent& event) {
  struct Visitor {
    const MatchState& s;
    MatchStep operator()(const RollEvent& e) const { return ApplyRoll(s, e); }
    MatchStep operator()(const RerollEvent& e) const { return ApplyReroll(s, e); }
    MatchStep operator()(const WalkEvent& e) const { return ApplyWalk(s, e); }
    MatchStep operator()(const MoveEvent& e) const { return ApplyMove(s, e); }
    MatchStep operator()(const PowerEvent& e) const { return ApplyPower(s, e); }
    MatchStep operator()(const AttackEvent& e) const { return ApplyAttack(s, e); }
    MatchStep operator()(const HitEvent& e) const { return ApplyHit(s, e); }
    MatchStep operator()(const SweepEndEvent&) const { return ApplySweepEnd(s); }
    MatchStep operator()(const LeaveEvent& e) const { return ApplyLeave(s, e); }
    MatchStep operator()(const TurnEvent& e) const { return ApplyTurn(s, e); }
    MatchStep operator()(const FinishEvent& e) const { return ApplyFinish(s, e); }
    MatchStep operator()(const GameOverEvent&) const { return ApplyGameOver(s); }
    // Draws and choices return the state as it came with an empty `refused`, so they count as
    // applied.
    MatchStep operator()(const DrawEvent&) const { return MatchStep{s}; }
    MatchStep operator()(const RoomDrawEvent&) const { return MatchStep{s}; }
    MatchStep operator()(const ChoiceEvent&) const { return MatchStep{s}; }
    MatchStep operator()(const PlaceEvent& e) const { return ApplyPlace(s, e); }
  };
  return std::visit(Visitor{state}, event);
}

std::string_view EventName(const MatchEvent& event) {
  // Indexed by the event's position in the variant, so the names must stand in the order of its
  // types. The assertion below compares only the number of names.
  static constexpr std::string_view NAMES[] = {"roll",      "reroll", "walk", "move",   "power",    "attack",
                                               "hit",       "sweep_end", "leave", "turn", "finish", "game_over",
                                               "draw",      "room_draw", "choice", "place"};
  static_assert(std::size(NAMES) == std::variant_size_v<MatchEvent>);
  return NAMES[event.index()];
}

namespace {
// A name's position is the numeric value of its PowerChange, and both functions below rely on
// that: a new change needs its name at the matching place.
constexpr std::string_view CHANGE_NAMES[] = {"shield", "catapult", "catapult_off", "magnet_mark", "magnet_unmark",
                                             "magnet", "freeze",   "frozen",       "unfreeze",    "swap",
                                             "swapped", "swap_end", "reroll"};
}  // namespace

std::string_view PowerChangeName(PowerChange change) { return CHANGE_NAMES[static_cast<int>(change)]; }

// The reverse of PowerChangeName. For an unknown name `change` keeps its old value, so the result
// has to be looked at before using it.
bool PowerChangeOf(std::string_view name, PowerChange& change) {
  for (std::size_t i = 0; i < std::size(CHANGE_NAMES); ++i) {
    if (CHANGE_NAMES[i] == name) {
      change = static_cast<PowerChange>(i);
      return true;
    }
  }
  return false;
}

}  // namespace coil
