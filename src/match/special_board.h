#pragma once

#include <vector>

#include "engine/world/component.h"
#include "match/boards.h"

namespace coil {

class PlayerMovement;
class Transform;
struct MatchStep;

// The special board of "MainScene" as the match sees it: which board is played, the hazard
// state the turns wait on, and the end-of-move hook of the attacks.
// app.Instance<SpecialBoard>(). BoardMode (powerups/) is the component.
class SpecialBoard : public Component {
 public:
  static constexpr int PUDDLE_LAYOUTS = 3;  // of each Rainforest layout

  Boards currentBoard = Boards::Classic;
  std::vector<int> puddlePos;  // square numbers
  std::vector<PlayerMovement*> rattledPlayers;
  std::vector<PlayerMovement*> cobredPlayers;
  bool startRattle = false;     // a sweep is under way or its victims are still returning
  bool cobraEffecting = false;  // a cobra strike is under way or its victims are still returning

  // Takes the cobras of the layout's cobra group; the pieces read them as special squares.
  virtual void CollectCobras(Transform& cobraGroup) = 0;
  // The squares the cobras lie on.
  virtual std::vector<int> CobraSquares() const = 0;
  // How many rows and columns a rattlesnake may sweep.
  virtual int SweepRows() const = 0;
  virtual int SweepColumns() const = 0;
  // A struck piece is home (or, with none, a move has ended on the Cobra board).
  virtual void CheckCobra(PlayerMovement* player) = 0;

  // The attack rhythm is the rules': the players that ended a move on square 21 or beyond (by
  // player index), whether attacks have begun, and the ends of moves since the last attack.
  virtual std::vector<int> Above2ndRow() const = 0;
  virtual bool IsAbove2ndRow() const = 0;
  virtual int BoardTurn() const = 0;
  // The end of a move as the rules counted it: an attack they made due starts now (offline) or
  // is sent by the room's master (online).
  virtual void MoveEnded(const MatchStep& step) = 0;

  bool HasAttacks() const { return currentBoard == Boards::Rattlesnake || currentBoard == Boards::Cobra; }
  bool HazardRunning() const { return startRattle || cobraEffecting; }
};

}  // namespace coil
