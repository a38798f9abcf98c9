#include "match/manager_of_game.h"

#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/frontend_seams.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/match_feed.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"
#include "match/camera_shake.h"
#include "services/game_analytics.h"

namespace coil {

bool ManagerOfGame::IsOfflineMatch() const {
  GameManager* gm = app().Instance<GameManager>();
  return !gm || gm->DataTransferInfo.IsOffline;
}

void ManagerOfGame::Awake() {
  app().SetInstance<ManagerOfGame>(this);
  LudoController& ludo = app().Shared<LudoController>();
  if (ludo.numberOfPlayers < 3) ludo.numberOfPlayers = 2;
  // More seats than the scene has would index past the pieces.
  if (ludo.numberOfPlayers > MAX_PLAYERS) ludo.numberOfPlayers = MAX_PLAYERS;
  GameManager* gm = app().Instance<GameManager>();
  if (IsOfflineMatch() && gm) {
    gm->PrepareOfflineMatch();
    gm->DisablePlayer(0);
  }
  MatchSetup setup;
  setup.players = ludo.numberOfPlayers;
  setup.board = static_cast<BoardKind>(ludo.boards);
  setup.botMatch = gm && gm->DataTransferInfo.IsBotMatch;
  setup.online = !IsOfflineMatch();
  setup.snakesDisabled = isSnakeDisable;
  setup.human = setup.online ? -1 : 0;
  // Online every draw that decides the match is in the events, and the phones' seeds differ.
  BeginMatch(app(), setup.online ? 0 : app().seed(), setup);
  // Offline every draw that can change the match is kept; online each phone draws its own. The
  // camera's shake draws every frame and changes nothing.
  if (!setup.online) {
    app().random().Observe([&app = app()](std::string_view purpose, double value) {
      if (purpose != CameraShake::DRAW_PURPOSE) FeedMatch(app, DrawEvent{std::string(purpose), value});
    });
  }
}

void ManagerOfGame::OnDestroy() { app().random().Observe(nullptr); }

void ManagerOfGame::Start() { StartCoroutine(StartRoutine()); }

Routine ManagerOfGame::StartRoutine() {
  LudoController& ludo = app().Shared<LudoController>();
  GameManager* gm = app().Instance<GameManager>();
  if (IsOfflineMatch()) {
    InitBoard();
    InitPowers();
    InitOfflineAvatars();
    if (loading) loading->SetActive(false);
    bool botMatch = gm && gm->DataTransferInfo.IsBotMatch;
    GameAnalytics(app()).Design(GameStartedEvent(MatchModeName(true, botMatch, false), ludo.numberOfPlayers));
    for (int seat = 1; seat < ludo.numberOfPlayers; ++seat) botPowerups[seat] = {"shield", "boost", "magnet"};
  }
  if (!IsOfflineMatch()) OnlineStart();
  co_await WaitUntil([this, gm] { return IsOfflineMatch() || (gm && gm->PlayersInitialized); });
  if (IsOfflineMatch()) {
    if (powerupObject) powerupObject->SetActive(true);
  } else if (PlayerMovement* local = LocalPiece(); local && local->playerId == ludo.whosTurn && powerupObject) {
    powerupObject->SetActive(true);  // the first turn's player
  }
}

void ManagerOfGame::InitBoard() {
  int layouts = static_cast<int>(ladders.size());
  InitBoard(layouts > 0 ? app().random().Range(0, layouts, "layout") : 0);
}

void ManagerOfGame::InitBoard(int layout) {
  LudoController& ludo = app().Shared<LudoController>();
  BoardMode* board = app().Instance<BoardMode>();
  for (int i = 0; i < ludo.numberOfPlayers; ++i) activePlayers.push_back(i);
  int layouts = static_cast<int>(ladders.size());
  randomBoard = layout >= 0 && layout < layouts ? layout : 0;
  app().Shared<MatchRecorder>().Setup().layout = randomBoard;
  if (layouts > 0 && ladders[randomBoard]) ladders[randomBoard]->SetActive(true);
  bool cobraBoard = board && board->currentBoard == Boards::Cobra;
  if (cobraBoard) {
    if (randomBoard < static_cast<int>(cobraSnakes.size()) && cobraSnakes[randomBoard]) {
      cobraSnakes[randomBoard]->SetActive(true);
      board->CollectCobras(cobraSnakes[randomBoard]->transform());
    }
  } else if (randomBoard < static_cast<int>(snakes.size()) && snakes[randomBoard]) {
    snakes[randomBoard]->SetActive(true);
  }
  // The pieces read the layout when they wake, so they are shown last.
  for (int i = 0; i < ludo.numberOfPlayers; ++i) {
    if (playersDiceUI[i]) playersDiceUI[i]->SetActive(true);
    if (dicePlayers[i]) dicePlayers[i]->gameObject().SetActive(true);
  }
}

int ManagerOfGame::PlayerOnTurn() const { return app().Shared<LudoController>().whosTurn; }

PlayerMovement* ManagerOfGame::GetPlayer(int multiplayerId) const {
  for (PlayerMovement* piece : dicePlayers) {
    if (piece && piece->multiplayerId == multiplayerId) return piece;
  }
  return nullptr;
}

int ManagerOfGame::GetPerspectiveIndex(int playerId) const {
  auto it = playersMapping.find(playerId);
  return it == playersMapping.end() ? playerId : it->second;
}

DiceController* ManagerOfGame::DiceAtSeat(int seat) const {
  if (seat < 0 || seat >= MAX_PLAYERS || !playersDiceUI[seat]) return nullptr;
  auto* controller = playersDiceUI[seat]->GetComponent<PlayerController>();
  return controller ? controller->playerDice : nullptr;
}

void ManagerOfGame::GameOver(int /*_playerID*/, int currentPlayer, const std::string& message) {
  const LudoController& ludo = app().Shared<LudoController>();
  // Offline the rules end the match with the finish that ends it; online the room may end it.
  if (!IsOfflineMatch() && !app().Shared<MatchRecorder>().State().gameOver) FeedMatch(app(), GameOverEvent{});
  // Every end completes the ranking, also the offline human's early finish: the players not yet
  // ranked take the last places in the order of their player indexes, so the results list all.
  for (int i = 0; i < ludo.numberOfPlayers; ++i) {
    if (std::find(playerRanking.begin(), playerRanking.end(), i) == playerRanking.end()) playerRanking.push_back(i);
  }
  ShowResults(app(), currentPlayer, message);
  isGameOver = true;
}

}  // namespace coil
