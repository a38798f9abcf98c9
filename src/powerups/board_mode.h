#pragma once

#include <vector>

#include "engine/world/component.h"
#include "match/boards.h"
#include "rules/match_rules.h"

namespace coil {

class CobraController;
class GameObject;
class ManagerOfGame;
class PlayerMovement;
class Transform;

// The special-board controller of "MainScene": which board is played, the hazard state the
// match waits on, and the rattlesnakes' sweep. app.Instance<BoardMode>().
//
// Set-up and attacks are operations that take their draws as arguments (ShowPuddleLayout,
// PlaceRattleSnakes, StartRattleSweep; EnableCobraSnakes needs none), so whoever draws them,
// this phone or a room's master, the hazards run alike.
class BoardMode : public Component {
 public:
  using Boards = coil::Boards;
  static constexpr int ATTACK_EVERY = 10;        // ends of moves between attacks
  static constexpr int FIRST_ATTACK_INDEX = 20;  // waypoint of square 21
  static constexpr float ROW_RUN = 6.5f;         // scene units a row sweep runs
  static constexpr float COLUMN_RUN = 10;        // scene units a column snake heads for
  static constexpr float COLUMN_DONE = 6.5f;     // ... and the part after which its run counts as done
  static constexpr int PUDDLE_LAYOUTS = 3;

  Boards currentBoard = Boards::Classic;
  ManagerOfGame* managerOfGame = nullptr;
  std::vector<int> puddlePos;  // square numbers
  std::vector<PlayerMovement*> rattledPlayers;
  std::vector<PlayerMovement*> cobredPlayers;
  std::vector<GameObject*> allPuddles;       // one group per layout, three puddle layouts each
  std::vector<GameObject*> rowPoints, columnPoints;
  GameObject* rowSnake = nullptr;
  GameObject* columnSnake = nullptr;
  float rattleSpeed = 2.5f;  // scene units per second
  int rowRandom = 0;
  int columRandom = 0;
  bool startRattle = false;     // a sweep is under way or its victims are still returning
  bool cobraEffecting = false;  // a cobra strike is under way or its victims are still returning
  std::vector<CobraController*> allCobras;
  Transform* theCobra = nullptr;
  int puddleLayout = -1;  // the shown child of the layout's puddle group; -1 before set-up

  // Takes the cobras of the layout's cobra group; the pieces read them as special squares.
  void CollectCobras(Transform& cobraGroup);
  // Offline Rainforest set-up: draws one of the layout's three puddle layouts.
  void InitPuddlePos();
  void ShowPuddleLayout(int layout);
  void PlaceRattleSnakes(int row, int column);

  // Attacks: offline these draw what they need; online the master's row and column arrive.
  void EnableRattleSnakes();
  void StartRattleSweep(int row, int column);
  void EnableCobraSnakes();
  // A struck piece is home (or, with none, a move has ended on the Cobra board).
  void CheckCobra(PlayerMovement* player);

  // The attack rhythm is the rules': the players that ended a move on square 21 or beyond (by
  // player index), whether attacks have begun, and the ends of moves since the last attack.
  std::vector<int> Above2ndRow() const;
  bool IsAbove2ndRow() const;
  int BoardTurn() const;
  // The end of a move as the rules counted it: an attack they made due starts now (offline) or
  // is sent by the room's master (online).
  void MoveEnded(const MatchStep& step);

  bool HasAttacks() const { return currentBoard == Boards::Rattlesnake || currentBoard == Boards::Cobra; }
  bool HazardRunning() const { return startRattle || cobraEffecting; }
  // Its Update only moves the rattlesnakes of a sweep.
  std::int64_t IdleFrames(const FrameStep&, std::int64_t limit) const override { return startRattle ? 0 : limit; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void StartAttack();
  // Online, on the master client: the attack's message with the draws it needs.
  void SendAttack(bool first);
  void SweepFrame();
  void EndSweepRun();
  void Vibrate();
  void ShowPowerupPanel(bool show);
  bool IsLocalHumansTurn() const;
  const MatchState& Rules() const;
};

}  // namespace coil
