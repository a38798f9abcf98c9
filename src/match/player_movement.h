#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/vec.h"
#include "engine/world/component.h"
#include "rules/board_layouts.h"
#include "rules/move_rules.h"

namespace coil {

class DiceController;
class ManagerOfGame;
class TriggerArea;

// One player's piece: walks a dice result square by square along the 100 waypoints, takes
// ladders and snakes, and runs the end-of-move step that ranks finishers and passes the turn.
class PlayerMovement : public Component {
 public:
  static constexpr int WAYPOINT_COUNT = 100;
  static constexpr float PICTURE_SCALE = 0.04f;  // the picture child's scale at rest

  DiceController* diceController = nullptr;
  int playerId = 0;       // player index
  int multiplayerId = 0;  // actor number online; 0 offline
  int currentBoardIndex = 0;
  std::vector<Vec3> boardWayPoints = std::vector<Vec3>(WAYPOINT_COUNT);
  int totalWayPoint = WAYPOINT_COUNT - 1;
  bool isPlayer = false;
  bool isMoveAllow = false;
  bool isReachedEnd = false;
  float movingSpeed = 1;  // scene units per second; slides go twice as fast
  bool isPowerOnPlayerActive = false;
  bool isMagnetPower = false;  // the rules' magnet mark on this piece, written from every step
  bool isSwapActive = false;
  int moveForwardCount = 0;
  bool rattleAttack = false;
  std::string playerPiece, freezePiece, shieldPiece;  // sprite ids
  std::map<int, int> specialPos;  // square → square the piece ends up on
  int jumpIndex = 0;              // waypoint a slide heads for; 0 when none is pending
  bool isResized = false;
  std::vector<PlayerMovement*> samePos;
  bool isCobraIndex = false;
  bool isCobraAttack = false;

  void InitRandomBoard();
  void MovePlayerDice();
  void jump();
  void MoveStop(const std::string& stop = {});
  void SetPieceDefault();
  void SetPieceFreeze();
  void SetPieceSheild();
  void SwapeWithPlayer();
  // A cobra struck the piece: after the strike's delay it slides home (started on the cobra).
  Routine CobraAttack(int index);

  // Square number, 1..100.
  int Square() const { return currentBoardIndex + 1; }
  // A piece allowed to move does its work in Update(), frame by frame, until its move stops: a
  // frame loop that sleeps while nothing animates must not sleep on it (the browser's page did,
  // the desktop window until the mouse moved).
  bool IsAnimating() const override { return isMoveAllow; }
  // Between two waypoints a piece only moves, frame by frame: idle until it arrives.
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;
  bool TicksWhileIdle() const override { return isMoveAllow; }
  bool SkipFrames(std::int64_t frames, double deltaTime) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(TriggerArea& other) override;

 private:
  bool HazardInProgress() const;
  MoveRules Rules() const;
  void Land(const MovePlan& landing);
  bool StepTowards(Vec3 target, float maxDelta);  // true on arrival
  static bool StepTowards(Transform& moved, Vec3 target, float maxDelta);
  // Where a piece on its way is, for frames that only move it: a slide to `jumpIndex`, or a
  // planned walk at waypoint `at` with `left` steps and action `step` next.
  struct Stride {
    bool slide = false;
    int at = 0;
    int left = 0;
    std::size_t step = 0;
  };
  // False when the next Update does more than move the piece (sets off, lands, cuts a step,
  // plays a sound, a hazard, online).
  bool QuietStride(Stride& stride) const;
  // One such frame on `moved`: false when that frame is not one (it would end the move).
  bool QuietFrame(Transform& moved, Stride& stride, double deltaTime) const;
  void Finish(int boardTurnBefore);
  // Online: "ChangeTurn" to `next` from this piece, at the end of the frame.
  void PassTurn(int next, int boardTurn);
  void ArrangeSharedSquare();
  void SetPieceSprite(const std::string& sprite);
  Transform* Picture() const;
  ManagerOfGame* Manager() const;

  MovePlan walk_;  // the walk under way, planned from walkFrom_ with walkSteps_ left
  std::size_t walkStep_ = 0;
  int walkFrom_ = -1, walkSteps_ = -1;
};

}  // namespace coil
