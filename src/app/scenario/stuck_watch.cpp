/*
 * Times how long the same hazard flag stays set and how long the same player keeps the turn, in
 * unscaled simulated time, and produces an error text once either limit is reached. Check updates
 * the held flag, the last turn and their start times; ReportsFrom turns those into the earliest
 * time at which Check would report, so it describes the latest check.
 */
#include "app/scenario/stuck_watch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/app/app.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"

namespace coil {

namespace {
// Board flags come before piece flags and the first one found wins, so a single flag is timed at
// once. Flags compare by name pointer, not by text.
StuckWatch::Flag SetHazardFlag(App& app) {
  if (BoardMode* board = app.Instance<BoardMode>()) {
    if (board->startRattle) return {"startRattle"};
    if (board->cobraEffecting) return {"cobraEffecting"};
  }
  if (ManagerOfGame* match = app.Instance<ManagerOfGame>()) {
    for (const PlayerMovement* piece : match->dicePlayers) {
      if (!piece) continue;
      if (piece->rattleAttack) return {"rattleAttack", piece->playerId};
      if (piece->isCobraIndex) return {"isCobraIndex", piece->playerId};
      if (piece->isCobraAttack) return {"isCobraAttack", piece->playerId};
    }
  }
  return {};
}

// The first time `now` for which `now - since >= seconds`, exactly as that test rounds.
double FirstReaching(double since, double seconds) {
  constexpr double UP = std::numeric_limits<double>::infinity();
  // The rounded sum can land just beside the real threshold, so it is stepped up until the test
  // holds, then down to the smallest double that still passes. A later result would let a skip
  // jump over the frame on which Check reports.
  double t = since + seconds;
  while (t - since < seconds) t = std::nextafter(t, UP);
  for (double below = std::nextafter(t, -UP); below - since >= seconds; below = std::nextafter(t, -UP)) t = below;
  return t;
}

std::string Seconds(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}
}  // namespace

double StuckWatch::ReportsFrom() const {
  const double turn = FirstReaching(turnSince_, MAX_TURN_SECONDS);
  // With the turn begun at 10 and a flag set at 20, the limits fall at 130 and 80, so 80 is
  // returned.
  return heldFlag_.name ? std::min(turn, FirstReaching(flagSince_, MAX_HAZARD_SECONDS)) : turn;
}

std::optional<std::string> StuckWatch::Check(App& app) {
  const double now = app.time().unscaledTime;
  const Flag flag = SetHazardFlag(app);
  // The same flag moving to another piece also counts as a change and restarts the timer.
  if (flag != heldFlag_) flagSince_ = now;
  heldFlag_ = flag;
  if (heldFlag_.name && now - flagSince_ >= MAX_HAZARD_SECONDS) {
    std::string name = heldFlag_.name;
    if (heldFlag_.piece >= 0) name += " of piece " + std::to_string(heldFlag_.piece);
    return "the hazard flag " + name + " stayed set for " + Seconds(MAX_HAZARD_SECONDS) + " simulated seconds";
  }
  const int turn = app.Shared<LudoController>().whosTurn;
  // lastTurn_ starts at -1, so the first check of a real player's turn starts its timer rather
  // than measuring from 0.
  if (turn != lastTurn_) {
    lastTurn_ = turn;
    turnSince_ = now;
  } else if (now - turnSince_ >= MAX_TURN_SECONDS) {
    return "the turn of player " + std::to_string(turn) + " was not passed for " + Seconds(MAX_TURN_SECONDS) +
           " simulated seconds";
  }
  return std::nullopt;
}

}  // namespace coil
