#pragma once

#include <array>
#include <map>
#include <vector>

namespace coil {

// The board kinds, numbered as the menu and the room properties number them.
enum class BoardKind { Classic = 0, Cobra = 1, Rattlesnake = 2, Rainforest = 3 };

// What a match is played with, fixed before its first turn.
struct MatchSetup {
  static constexpr int MAX_PLAYERS = 4;
  int players = 2;
  BoardKind board = BoardKind::Classic;
  int layout = 0;               // ladder-and-snake layout 0..2
  bool botMatch = false;
  bool online = false;
  bool snakesDisabled = false;
  std::vector<int> puddles;     // square numbers
  std::vector<int> cobras;      // square numbers of the layout's cobras
  // The player index whose finish ends the match and whose re-roll power-up gives an extra
  // turn: the human offline; online none, so every phone of a room keeps one state.
  int human = 0;

  bool HasAttacks() const { return board == BoardKind::Rattlesnake || board == BoardKind::Cobra; }
  // Square → square for every ladder, snake and cobra of the layout.
  std::map<int, int> SpecialSquares() const;
  bool operator==(const MatchSetup&) const = default;
};

struct PieceState {
  int at = 0;               // waypoint: square − 1
  bool finished = false;
  bool left = false;        // departed from the room
  bool frozen = false;      // a freeze holds the piece until it rolls a six
  bool magnetPull = false;  // a magnet will pull the piece's next move back
  bool hasPower = false;    // the piece moves with the power-up in force
  bool rolled = false;      // a face is read and its move has not played yet
  bool walking = false;     // ... and the piece has set off
  int steps = 0;            // the steps of that face
  bool operator==(const PieceState&) const = default;
};

// The whole state of a match's rules. A plain value: copied, compared, replayed.
struct MatchState {
  static constexpr int LAST_WAYPOINT = 99;
  static constexpr int ATTACK_EVERY = 10;        // ends of moves between attacks
  static constexpr int FIRST_ATTACK_INDEX = 20;  // waypoint of square 21

  MatchSetup setup;
  std::array<PieceState, MatchSetup::MAX_PLAYERS> pieces{};
  int whosTurn = 0;
  std::vector<int> ranking;  // player indexes, first place first
  bool gameOver = false;
  int moves = 0;             // moves played

  // Power-ups in force, match-wide.
  bool shield = false, catapult = false, magnet = false, freeze = false, swap = false, reroll = false;

  // Hazards of the Cobra and Rattlesnake boards.
  std::vector<int> above2ndRow;  // players that ended a move on square 21 or beyond, in order
  bool attacksBegun = false;
  bool attackStartedThisEnd = false;  // the first attack began at the end being counted
  int boardTurn = 0;                  // ends of moves since the last attack
  bool attackDue = false;             // the last end of a move starts an attack
  bool sweeping = false;              // a rattlesnake sweep is under way
  std::vector<int> strikes;           // cobra strikes on their way, one entry per cobra and piece

  bool AnyPowerInForce() const { return shield || swap || freeze || magnet || reroll || catapult; }
  int ActivePlayers() const;  // players still in the room
  bool operator==(const MatchState&) const = default;
};

MatchState StartOfMatch(const MatchSetup& setup);

}  // namespace coil
