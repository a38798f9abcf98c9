/*
 * Runs a piece through its move. Start() puts it on the first waypoint and fills specialPos; once
 * isMoveAllow and moveForwardCount are set, Update() walks it along a planned path through
 * MovePlayerDice(), Land() applies what the last square does, and jump() plays a slide over later
 * frames. Hazards share isMoveAllow and jumpIndex with ordinary moves, and rattleAttack,
 * isCobraIndex and isCobraAttack tell whose slide it is. They matter because jumpIndex 0 can mean
 * either no slide or a slide to the first waypoint.
 */
#include "match/player_movement.h"

#include "engine/app/app.h"
#include "engine/physics/trigger_area.h"
#include "engine/render/sprite_renderer.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "rules/move_rules.h"
#include "match/sound_manager.h"
#include "match/special_board.h"

namespace coil {

namespace {
// Compared with a squared distance, so 1e-10 means within 0.00001 scene units.
constexpr float ARRIVED_SQR = 1e-10f;
}  // namespace

ManagerOfGame* PlayerMovement::Manager() const { return app().Instance<ManagerOfGame>(); }

Transform* PlayerMovement::Picture() const {
  return transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
}

void PlayerMovement::Awake() {
  app().Shared<MatchFeedSignal>().applied.Add(
      [this](const MatchEvent&, const MatchStep& step) {
        // The range check comes first because playerId indexes the rules' pieces directly.
        if (playerId >= 0 && playerId < MatchSetup::MAX_PLAYERS) isMagnetPower = step.state.pieces[playerId].magnetPull;
      },
      Watcher());
}

void PlayerMovement::Start() {
  currentBoardIndex = 0;
  // The index of the last waypoint, not a count: 100 waypoints give 99. The list must not be
  // empty, since the next line reads its first entry.
  totalWayPoint = static_cast<int>(boardWayPoints.size()) - 1;
  transform().SetPosition(boardWayPoints[0]);
  InitRandomBoard();
}

void PlayerMovement::InitRandomBoard() {
  ManagerOfGame* manager = Manager();
  SpecialBoard* board = app().Instance<SpecialBoard>();
  int layout = manager ? manager->randomBoard : 0;
  bool cobraBoard = board && board->currentBoard == Boards::Cobra;
  specialPos = LaddersOfLayout(layout);
  if (cobraBoard) {
    // One destination per square: a cobra never shares a ladder's foot (scene content).
    for (int square : board->CobraSquares()) specialPos.emplace(square, 1);
  } else if (!(manager && manager->isSnakeDisable)) {
    // emplace keeps an existing entry, so a square that already holds a ladder would stay a
    // ladder.
    for (auto [from, to] : SnakesOfLayout(layout)) specialPos.emplace(from, to);
  }
}

bool PlayerMovement::HazardInProgress() const {
  SpecialBoard* board = app().Instance<SpecialBoard>();
  return (board && board->HazardRunning()) || rattleAttack || isCobraIndex;
}

void PlayerMovement::Update() {
  ManagerOfGame* manager = Manager();
  const bool online = manager && !manager->IsOfflineMatch();
  // Online only the piece on turn moves, and pieces a hazard sends home.
  if (online && playerId != app().Shared<LudoController>().whosTurn && !HazardInProgress()) return;
  if (isMoveAllow) {
    // While a hazard runs, walks and ladder slides pause where they are. Only a piece the hazard
    // sends home moves, by jump() here for the rattle or at the end of Update() for a cobra.
    if (HazardInProgress()) {
      if (rattleAttack && jumpIndex >= 0) {
        jump();
        return;
      }
    } else {
      if (jumpIndex > 0) {
        jump();
        return;
      }
      // Online the move waits for the mover's phone to end its re-roll window: also a move of
      // no steps, whose end would otherwise run here once now and again when the steps come.
      if (online) {
        GameManager* gm = app().Instance<GameManager>();
        if (gm && !gm->RerollTimerFinished) return;
      }
      if (moveForwardCount == 0) {
        // Cleared before MoveStop() so that the next Update does not end the same move again.
        isMoveAllow = false;
        MoveStop("");
        return;
      }
      if (Transform* picture = Picture()) {
        picture->localScale = {PICTURE_SCALE, PICTURE_SCALE, PICTURE_SCALE};
        picture->localPosition = {0, 0, 0};
      }
      MovePlayerDice();
      return;
    }
  }
  // A cobra's slide goes to waypoint 0, which the jumpIndex > 0 test above cannot tell from no
  // slide, so isCobraIndex decides.
  if (isMoveAllow && isCobraIndex && jumpIndex == 0) jump();
}

bool PlayerMovement::StepTowards(Vec3 target, float maxDelta) { return StepTowards(transform(), target, maxDelta); }

bool PlayerMovement::StepTowards(Transform& moved, Vec3 target, float maxDelta) {
  Vec3 from = moved.position();
  Vec3 flatFrom{from.x, from.y, 0};
  Vec3 flatTarget{target.x, target.y, 0};
  Vec3 next = MoveTowards(flatFrom, flatTarget, maxDelta);
  // Arrival snaps onto the waypoint so rounding never accumulates along the path.
  bool arrived = (next - flatTarget).SqrMagnitude() < ARRIVED_SQR;
  moved.SetPosition(arrived ? flatTarget : next);
  return arrived;
}

// Gathers the rules from the present state on each call. The square lists are passed by pointer,
// so the result is meant for immediate use; without a board or manager their fields keep the
// defaults.
MoveRules PlayerMovement::Rules() const {
  MoveRules rules;
  rules.lastWaypoint = totalWayPoint;
  rules.specialPos = &specialPos;
  if (SpecialBoard* board = app().Instance<SpecialBoard>()) {
    rules.puddleSquares = &board->puddlePos;
    rules.puddlesCutForward = board->currentBoard == Boards::Rainforest;
    rules.cobraBoard = board->currentBoard == Boards::Cobra;
  }
  if (ManagerOfGame* manager = Manager()) rules.shieldInForce = manager->isShieldActive;
  rules.pieceHasPower = isPowerOnPlayerActive;
  rules.magnetPull = isMagnetPower;
  return rules;
}

void PlayerMovement::MovePlayerDice() {
  int& c = currentBoardIndex;
  int& r = moveForwardCount;
  // The walk is planned once; anything that moves the piece by other means plans it again.
  if (c != walkFrom_ || r != walkSteps_) {
    // The pair of waypoint and steps left identifies the plan. If a swap or a new roll changes
    // either, the pair no longer matches and the old actions are discarded.
    walk_ = PlanMove(Rules(), c, r);
    walkStep_ = 0;
  }
  if (walk_.landing == Landing::Aborted) {
    walkFrom_ = walkSteps_ = -1;
    app().log().Log("LESS THAN 0!!!");
    isMoveAllow = false;
    MoveStop("");
    return;
  }
  if (walkStep_ < walk_.actions.size()) {
    const MoveAction& action = walk_.actions[walkStep_];
    if (walk_.backward) PlaySfx(app(), Sfx::MAGNET_PULL);
    float step = movingSpeed * static_cast<float>(app().time().deltaTime);
    // A cut uses up a step without moving the piece: with 3 steps left, 2 remain and the waypoint
    // stays the same.
    if (action.kind == MoveAction::Kind::Cut) {
      app().log().Log(walk_.backward ? "Illegal_M" : "Illegal");
      --r;
      ++walkStep_;
    } else if (StepTowards(boardWayPoints[action.to], step)) {
      c = action.to;
      --r;
      ++walkStep_;
    }
    // Records the progress so the next frame recognises the plan as its own. Going from waypoint
    // 10 with 3 steps left to waypoint 11 stores 11 and 2; a frame that has not arrived stores the
    // same pair again.
    walkFrom_ = c;
    walkSteps_ = r;
  }
  if (r == 0 || walkStep_ >= walk_.actions.size()) {
    walkFrom_ = walkSteps_ = -1;  // the next move plans afresh, whatever it starts from
    // The rules are gathered again here, so a shield or power that changed during the walk counts
    // as it stands on arrival.
    Land(LandOn(Rules(), c));
  }
}

void PlayerMovement::Land(const MovePlan& landing) {
  switch (landing.landing) {
    case Landing::Rest:
    case Landing::Finish:
    case Landing::Aborted:
      isMoveAllow = false;
      MoveStop("");
      return;
    case Landing::CobraReturn:
      // Makes jump() take its cobra branch on arrival. isCobraAttack stays unset, so that branch
      // ends the move with MoveStop().
      isCobraIndex = true;
      [[fallthrough]];
    case Landing::Slide:
      jumpIndex = landing.slideTo;
      PlaySfx(app(), landing.ladder ? Sfx::LADDER : Sfx::SNAKE);
      return;  // the slide plays in the next frames
    case Landing::ShieldStops:
      PlaySfx(app(), Sfx::SNAKE);
      jumpIndex = 0;
      // No slide follows, so the move ends at once on this square, and the piece's power is used
      // up with it.
      isMoveAllow = false;
      isPowerOnPlayerActive = false;
      if (ManagerOfGame* manager = Manager()) manager->ShieldStoppedDescent(*this);
      app().log().Log("USELESS_CODE_IF_TEST");
      MoveStop("");
      return;
  }
}

void PlayerMovement::jump() {
  float step = 2 * movingSpeed * static_cast<float>(app().time().deltaTime);
  // Everything below runs only in the frame of arrival; until then the flags and jumpIndex must
  // stay as they are for the slide to continue.
  if (!StepTowards(boardWayPoints[jumpIndex], step)) return;
  currentBoardIndex = jumpIndex;
  jumpIndex = 0;
  SpecialBoard* board = app().Instance<SpecialBoard>();
  // A hazard's victim is home: the rules hear of the hit now, when its move is lost or kept.
  if (rattleAttack || isCobraAttack) FeedMatch(app(), HitEvent{playerId});
  // The flags are cleared only after the hit was fed, since that test reads them. Leaving
  // rattledPlayers takes this piece off the board's list of those still sliding.
  if (rattleAttack) {
    isMoveAllow = false;
    rattleAttack = false;
    if (board) std::erase(board->rattledPlayers, this);
  } else if (isCobraIndex) {
    isMoveAllow = false;
    isCobraIndex = false;
    // A piece that walked onto a cobra ends its own move here. One that was struck reports to the
    // board through CheckCobra() instead.
    if (!isCobraAttack) {
      MoveStop("");
    } else {
      isCobraAttack = false;
      if (board) board->CheckCobra(this);
    }
  } else if (isCobraAttack) {
    isMoveAllow = false;
    isCobraAttack = false;
    if (board) board->CheckCobra(this);
  }
  // A ladder or snake: the next update finds no steps left and ends the move.
}

void PlayerMovement::OnTriggerEnter2D(TriggerArea& other) {
  // A piece already hit is not listed twice, and one on the last waypoint cannot be hit: with
  // totalWayPoint 99, index 98 still counts and 99 does not.
  if (rattleAttack || !other.gameObject().CompareTag("Rattle") || currentBoardIndex > totalWayPoint - 1) return;
  if (SpecialBoard* board = app().Instance<SpecialBoard>()) board->rattledPlayers.push_back(this);
  // Drops any ladder or snake slide in progress and makes the first waypoint the target.
  // isMoveAllow then lets Update() play the slide even when the piece is not on turn.
  jumpIndex = 0;
  isMoveAllow = true;
  rattleAttack = true;
}

void PlayerMovement::SetPieceSprite(const std::string& sprite) {
  if (Transform* picture = Picture()) {
    if (auto* renderer = picture->gameObject().GetComponent<SpriteRenderer>()) renderer->sprite = sprite;
  }
}
void PlayerMovement::SetPieceDefault() { SetPieceSprite(playerPiece); }
void PlayerMovement::SetPieceFreeze() { SetPieceSprite(freezePiece); }
void PlayerMovement::SetPieceSheild() { SetPieceSprite(shieldPiece); }

}  // namespace coil
