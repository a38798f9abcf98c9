#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace coil {

// What can happen to a match, from whichever source: a tap or a countdown on this phone, a
// bot's decision, a random draw (this phone's seeded generator offline, the room's draw
// online), the board's hazards, or another phone's message. The rules apply each one.

// A random value drawn on this phone while the match runs, by purpose ("dice", "bot_wait", ...).
// The rules take what they need inside the other events; offline logs keep every draw so that a
// watch plays the match again exactly.
struct DrawEvent {
  std::string purpose;
  double value = 0;
};

// Online: a value the room's server drew, as every phone of the room received it: draw `index`
// of the room, asked for by actor `sender`; `player` is the player whose dice it is for, when
// that player's own phone asked (-1 for the board's draws, and for a draw the phones ignore).
// The rules take the values inside the other events; a replay checks those against these, and
// these against the seed the room reveals.
struct RoomDrawEvent {
  int index = 0;
  int sender = 0;
  int player = -1;
  std::string method;
  std::vector<std::pair<int, int>> ranges;  // min included, max excluded
  std::vector<int> values;
};

// Offline: the player's tap on the power-up panel ("shield", "magnet", "catapult", "swap",
// "freeze", "reroll", "cancel") or on a seat offered as the target ("target"). What it does
// comes as power events; a watch taps the same.
struct ChoiceEvent {
  int player = 0;
  std::string tap;
  int target = -1;
};

// A face read from player's dice (a tap, a countdown that ran out, a bought re-roll).
struct RollEvent {
  int player = 0;
  int face = 0;  // face index 0..5
};

// A bought re-roll: the face read is thrown away and the dice roll again.
struct RerollEvent {
  int player = 0;
};

// The piece starts to walk the face read (at once for bots, after the re-roll window for the
// player who rolled).
struct WalkEvent {
  int player = 0;
};

// The move of the face read has played out: the end-of-move step.
struct MoveEvent {
  int player = 0;
};

// A power-up put in force, a target marked or released, or a power-up's visible end.
enum class PowerChange {
  ShieldOn,
  CatapultOn,
  CatapultOff,
  MagnetMark,    // target: the piece the magnet will pull
  MagnetUnmark,  // target: a mark dropped before activation
  MagnetOn,
  FreezeOn,      // the freeze is in force
  Frozen,        // target: the frozen piece
  Unfreeze,      // target
  SwapOn,
  Swapped,       // player and target exchange squares
  SwapEnd,       // both pieces have arrived
  RerollOn,
};

struct PowerEvent {
  PowerChange change = PowerChange::ShieldOn;
  int player = 0;
  int target = -1;
};

// A hazard attack starts: the row and column drawn for the rattlesnakes (0 on the Cobra board).
struct AttackEvent {
  int row = 0;
  int column = 0;
};

// A piece a rattlesnake touched, or a cobra's strike reached, is back on square 1. A walk it had
// set off on is lost; a face it had not walked yet is walked from there.
struct HitEvent {
  int player = 0;
};

// The sweep's runs are over and every piece it touched is home.
struct SweepEndEvent {};

// A player left the room.
struct LeaveEvent {
  int player = 0;
};

// Online: the mover's phone hands the turn on ("ChangeTurn"), also after a move that could not
// be played.
struct TurnEvent {
  int player = 0;  // the player on turn now
  int last = 0;    // the player whose turn it was
  // The ends of moves since the last attack as the mover's phone counted them when it handed
  // the turn on; a finisher hands it on before its own end is counted.
  int boardTurn = 0;
};

// Online: the room ranks a finisher ("GameFinished").
struct FinishEvent {
  int player = 0;
};

// A piece put on a square by hand, outside the match's moves: a set-up for a test or a
// scenario. Logged like any event, so that the log still replays.
struct PlaceEvent {
  int player = 0;
  int square = 1;  // 1..100
};

// The match ends now, whatever the ranking: too few players remain, or the room says so. The
// players still in the room are ranked before those who left.
struct GameOverEvent {};

using MatchEvent = std::variant<RollEvent, RerollEvent, WalkEvent, MoveEvent, PowerEvent, AttackEvent, HitEvent,
                                SweepEndEvent, LeaveEvent, TurnEvent, FinishEvent, GameOverEvent, DrawEvent,
                                RoomDrawEvent, ChoiceEvent, PlaceEvent>;

// The event's name in logs and errors: "roll", "move", ...
std::string_view EventName(const MatchEvent& event);
std::string_view PowerChangeName(PowerChange change);
// False when `name` names no change.
bool PowerChangeOf(std::string_view name, PowerChange& change);

}  // namespace coil
