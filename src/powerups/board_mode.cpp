/*
 * Sets up the special board and starts its attacks. Start hides the snakes and, in an offline
 * Rainforest match, draws a puddle layout; ShowPuddleLayout also hands the puddle squares to the
 * match recorder. From then on MoveEnded drives the attacks: offline it goes straight to
 * StartAttack, online to SendAttack, where only the master client sends a message. The attack
 * counts are read from the recorder's state and not kept here.
 */
#include "powerups/board_mode.h"

#include <algorithm>
#include <utility>

#include "engine/app/app.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/ui_manager.h"
#include "platform/multiplayer_service.h"
#include "match/match_sender.h"
#include "powerups/puddle_positions.h"

namespace coil {

void BoardMode::Awake() {
  app().SetInstance<BoardMode>(this);
  currentBoard = app().Shared<LudoController>().boards;
  managerOfGame = GetComponent<ManagerOfGame>();
}

// The match controller has chosen the layout by now: it starts first and sets up the board
// at once (and collects the cobras before the pieces wake).
void BoardMode::Start() {
  if (rowSnake) rowSnake->SetActive(false);
  if (columnSnake) columnSnake->SetActive(false);
  // Online no layout is drawn here, since phones drawing for themselves could show different
  // puddles.
  if (managerOfGame && !managerOfGame->IsOfflineMatch()) return;
  if (currentBoard == Boards::Rainforest) InitPuddlePos();
}

void BoardMode::InitPuddlePos() {
  ShowPuddleLayout(app().random().Range(0, PUDDLE_LAYOUTS, "puddle"));
}

void BoardMode::ShowPuddleLayout(int layout) {
  int board = managerOfGame ? managerOfGame->randomBoard : 0;
  if (board < 0 || board >= static_cast<int>(allPuddles.size()) || !allPuddles[board]) return;
  Transform& group = allPuddles[board]->transform();
  // Checked before the group is activated, so a layout number without a child changes nothing on
  // the board.
  if (layout < 0 || layout >= group.childCount()) return;
  allPuddles[board]->SetActive(true);
  GameObject& shown = group.GetChild(layout)->gameObject();
  shown.SetActive(true);
  puddleLayout = layout;
  if (auto* positions = shown.GetComponent<PuddlePositions>()) {
    puddlePos.insert(puddlePos.end(), positions->currentPuddlePos.begin(), positions->currentPuddlePos.end());
  }
  app().Shared<MatchRecorder>().Setup().puddles = puddlePos;
}

const MatchState& BoardMode::Rules() const { return app().Shared<MatchRecorder>().State(); }

std::vector<int> BoardMode::Above2ndRow() const { return Rules().above2ndRow; }
bool BoardMode::IsAbove2ndRow() const { return Rules().attacksBegun; }
int BoardMode::BoardTurn() const { return Rules().boardTurn; }

void BoardMode::MoveEnded(const MatchStep& step) {
  // Nothing happens unless the rules made an attack due with this move, so the rhythm is decided
  // in one place.
  if (!step.attackStarts || !HasAttacks() || !managerOfGame) return;
  if (managerOfGame->IsOfflineMatch()) {
    StartAttack();
  } else {
    // Every phone starts it when the master's message comes.
    SendAttack(step.firstAttack);
  }
}

void BoardMode::SendAttack(bool first) {
  platform::Multiplayer* service = MultiplayerOf(app());
  MatchSender* network = app().Instance<MatchSender>();
  // Other clients drop out here, so one due attack yields one message however many phones count
  // the move.
  if (!service || !service->IsMasterClient() || !network || (managerOfGame && managerOfGame->isGameOver)) return;
  if (currentBoard == Boards::Rattlesnake) {
    // At least 1, so the range of each draw holds an index even when the scene has no points.
    int rows = std::max(1, static_cast<int>(rowPoints.size()));
    int columns = std::max(1, static_cast<int>(columnPoints.size()));
    network->Draw(first ? "SendRattleSnakes" : "SendRattleSnakesSimple", {{0, rows, "rattle_row"}, {0, columns, "rattle_column"}});
  } else if (currentBoard == Boards::Cobra) {
    // A cobra attack takes no row or column, so this message carries no draws.
    network->Rpc(first ? "SendCobraSnakes" : "SendCobraSnakesSimple", platform::RpcTarget::AllBufferedViaServer);
  }
}

void BoardMode::StartAttack() {
  // The last finisher's move still ends; the results screen gets no sweep behind it.
  if (managerOfGame && managerOfGame->isGameOver) return;
  if (currentBoard == Boards::Rattlesnake) EnableRattleSnakes();
  if (currentBoard == Boards::Cobra) EnableCobraSnakes();
}

void BoardMode::Vibrate() {
  // A phone that never stored the setting counts as on.
  if (app().settings().GetInt(UIManager::VIBRATE_KEY, 1) == 1) ++app().screen().vibrations;
}

void BoardMode::ShowPowerupPanel(bool show) {
  if (managerOfGame && managerOfGame->powerupObject) managerOfGame->powerupObject->SetActive(show);
}

// Offline the human is player index 0; a turn past the last player comes back to it.
bool BoardMode::IsLocalHumansTurn() const {
  int turn = app().Shared<LudoController>().whosTurn;
  if (managerOfGame && !managerOfGame->IsOfflineMatch()) {
    PlayerMovement* local = managerOfGame->LocalPiece();
    return local && local->playerId == turn;
  }
  int players = managerOfGame ? static_cast<int>(managerOfGame->activePlayers.size()) : 0;
  // With 2 players, turns 0 and 2 are the human's and turn 1 is not.
  return turn == 0 || turn >= players;
}

}  // namespace coil
