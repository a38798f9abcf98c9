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

void PlayerMovement::Finish() {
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
    PassTurn(gm ? gm->GetNextTurn() : 0);
  }
  isReachedEnd = true;
}

void PlayerMovement::PassTurn(int next) {
  BoardMode* board = app().Instance<BoardMode>();
  if (ManagerOfGame* manager = Manager()) {
    manager->ChangeTurn(next, playerId, transform().position(), currentBoardIndex, board ? board->boardTurn : 0);
  }
}

void PlayerMovement::MoveStop(const std::string& /*stop*/) {
  ManagerOfGame* manager = Manager();
  BoardMode* board = app().Instance<BoardMode>();
  LudoController& ludo = app().Shared<LudoController>();
  bool offline = manager && manager->IsOfflineMatch();
  FeedMatch(app(), MoveEvent{playerId});
  CheckMoveEnd(app(), playerId, Square());

  if (offline || !(diceController && diceController->isFreezeActivate && !isPlayer)) PlaySfx(app(), Sfx::MOVE_END);
  if (board && board->currentBoard == Boards::Cobra) board->CheckCobra(nullptr);
  if (currentBoardIndex == totalWayPoint && !isReachedEnd) Finish();
  if (!manager) return;
  int playerCount = static_cast<int>(manager->activePlayers.size());

  if (board) board->MoveEnded(*this);

  ++ludo.whosTurn;

  if (board) board->TurnAdvanced();

  bool rattling = board && board->startRattle;
  if (ludo.whosTurn >= playerCount) {
    ludo.whosTurn = 0;
    if (offline && !rattling) ShowPowerupPanel(*manager, true);
  }

  // Finished players are skipped until everyone is ranked.
  auto finishedOnTurn = [&] {
    PlayerMovement* piece = ludo.whosTurn < ManagerOfGame::MAX_PLAYERS ? manager->dicePlayers[ludo.whosTurn] : nullptr;
    return piece && piece->isReachedEnd && static_cast<int>(manager->playerRanking.size()) < playerCount;
  };
  while (finishedOnTurn()) {
    app().log().Log("stuck in loop");
    ++ludo.whosTurn;
    if (ludo.whosTurn >= playerCount) {
      ludo.whosTurn = 0;
      if (offline && !rattling) ShowPowerupPanel(*manager, true);
    } else if (offline) {
      ShowPowerupPanel(*manager, false);
    }
  }

  manager->EndMovePowerups(*this);

  ArrangeSharedSquare();
  if (offline) CheckTurnPassed(app(), ludo.whosTurn);

  // Online the mover's phone hands the turn on once its own move has ended.
  GameManager* gm = app().Instance<GameManager>();
  if (!offline && gm && isPlayer && !isReachedEnd && gm->RerollTimerFinished && playerId == gm->whosTurn &&
      manager->LocalPiece() == this) {
    PassTurn(gm->GetNextTurn());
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
