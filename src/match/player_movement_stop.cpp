// The end of a move: finishing, passing the turn, and the shared-square arrangement.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/render/sprite_renderer.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "match/match_sender.h"
#include "powerups/board_mode.h"

namespace coil {

namespace {

void ShowPowerupPanel(ManagerOfGame& manager, bool show) {
  if (manager.powerupObject) manager.powerupObject->SetActive(show);
}
}  // namespace

void PlayerMovement::Finish(int boardTurnBefore) {
  ManagerOfGame* manager = Manager();
  if (manager && manager->IsOfflineMatch()) {
    manager->playerRanking.push_back(playerId);
    if (isPlayer) {
      manager->GameOver(playerId, 0, "");
    } else {
      if (diceController) diceController->GameFinished(static_cast<int>(manager->playerRanking.size()));
      if (manager->playerRanking.size() + 1 >= manager->activePlayers.size()) manager->GameOver(playerId, 0, "");
    }
  }
  // Online the finisher's phone tells the room, which ranks it, and passes the turn.
  if (manager && !manager->IsOfflineMatch() && isPlayer) {
    GameManager* gm = app().Instance<GameManager>();
    if (MatchSender* network = app().Instance<MatchSender>()) {
      network->Rpc("GameFinished", platform::RpcTarget::AllBufferedViaServer, int32_t{multiplayerId});
    }
    // The attack count as it stood before this end of move.
    PassTurn(gm ? gm->GetNextTurn(playerId) : 0, boardTurnBefore);
  }
  isReachedEnd = true;
}

void PlayerMovement::PassTurn(int next, int boardTurn) {
  if (ManagerOfGame* manager = Manager()) {
    manager->ChangeTurn(next, playerId, transform().position(), currentBoardIndex, boardTurn);
  }
}

void PlayerMovement::MoveStop(const std::string& /*stop*/) {
  ManagerOfGame* manager = Manager();
  BoardMode* board = app().Instance<BoardMode>();
  bool offline = manager && manager->IsOfflineMatch();
  const int boardTurnBefore = app().Shared<MatchRecorder>().State().boardTurn;
  const MatchStep step = FeedMatch(app(), MoveEvent{playerId});
  CheckMoveEnd(app(), playerId, Square());

  if (offline || !(diceController && diceController->isFreezeActivate && !isPlayer)) PlaySfx(app(), Sfx::MOVE_END);
  if (board && board->currentBoard == Boards::Cobra) board->CheckCobra(nullptr);
  if (currentBoardIndex == totalWayPoint && !isReachedEnd) Finish(boardTurnBefore);
  if (!manager) return;
  int playerCount = static_cast<int>(manager->activePlayers.size());

  if (board) board->MoveEnded(step);
  const int turnPassedTo = step.turnPassedTo;

  // The human's panel comes back with the turn coming round to it, and goes away when the turn
  // skips a finished player to reach a bot.
  bool rattling = board && board->startRattle;
  const int skipped =
      turnPassedTo < 0 || playerCount == 0 ? 0 : (turnPassedTo - playerId - 1 + 2 * playerCount) % playerCount;
  for (int i = 0; i < skipped; ++i) app().log().Log("stuck in loop");
  if (offline && turnPassedTo == 0 && !rattling) {
    ShowPowerupPanel(*manager, true);
  } else if (offline && skipped > (turnPassedTo == 0 ? 1 : 0)) {
    ShowPowerupPanel(*manager, false);
  }

  manager->EndMovePowerups(*this);

  ArrangeSharedSquare();
  if (offline) CheckTurnPassed(app(), app().Shared<LudoController>().whosTurn);

  // Online the mover's phone hands the turn on once its own move has ended.
  GameManager* gm = app().Instance<GameManager>();
  const MatchState& rules = app().Shared<MatchRecorder>().State();
  if (!offline && gm && isPlayer && !isReachedEnd && gm->RerollTimerFinished && playerId == rules.whosTurn &&
      manager->LocalPiece() == this) {
    PassTurn(gm->GetNextTurn(playerId), rules.boardTurn);
  }
}

void PlayerMovement::ArrangeSharedSquare() {
  ManagerOfGame* manager = Manager();
  if (!manager) return;
  // Who shares the square; the scene's look sets them side by side.
  for (PlayerMovement* piece : manager->dicePlayers) {
    if (piece && piece->currentBoardIndex == currentBoardIndex) samePos.push_back(piece);
  }
}

}  // namespace coil
