#pragma once

#include <vector>

#include "engine/world/component.h"

namespace coil {

class CobraController;
class ManagerOfGame;
class PlayerMovement;
class Transform;

// The special-board controller of "MainScene": which board is played and the hazard state the
// match waits on. The hazards themselves (strikes, sweeps, puddles) come with their own boards;
// until then their entry points do nothing and the flags stay clear.
class BoardMode : public Component {
 public:
  enum class Boards { Classic = 0, Cobra = 1, Rattlesnake = 2, Rainforest = 3 };

  Boards currentBoard = Boards::Classic;
  ManagerOfGame* managerOfGame = nullptr;
  std::vector<int> puddlePos;  // square numbers
  std::vector<PlayerMovement*> rattledPlayers;
  std::vector<PlayerMovement*> cobredPlayers;
  std::vector<PlayerMovement*> above2ndRow;
  bool isAbove2ndRow = false;
  bool startRattle = false;     // a rattlesnake sweep is under way
  bool cobraEffecting = false;  // a cobra strike is under way
  int boardTurn = 0;            // ends of moves since the last attack
  int rowRandom = 0;
  int columRandom = 0;
  std::vector<CobraController*> allCobras;
  Transform* theCobra = nullptr;

  // Takes the cobras of the layout's cobra group; the pieces read them as special squares.
  void CollectCobras(Transform& cobraGroup);
  void InitPuddlePos();
  void EnableRattleSnakes();
  void EnableCobraSnakes();
  void CheckCobra(PlayerMovement* player);
  bool HazardRunning() const { return startRattle || cobraEffecting; }

 protected:
  void Awake() override;
};

using Boards = BoardMode::Boards;

// "Classic", "Cobra", ... as shown and sent to analytics.
const char* BoardName(Boards board);

}  // namespace coil
