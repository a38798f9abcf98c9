#include "online/network_manager.h"

#include "match/match_feed.h"

#include <algorithm>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "platform/multiplayer_service.h"
#include "powerups/board_mode.h"
#include "match/powerup_catalogue.h"
#include "match/re_roll_controller.h"

namespace coil {

using namespace powerup;

namespace {
constexpr double TURN_COUNTDOWN = 5;  // seconds
constexpr int MATCH_SCENE = 1;
}  // namespace

void NetworkManager::Awake() {
  app().SetInstance<NetworkManager>(this);
  app().SetInstance<MatchSender>(this);
  if (!managerOfGame) managerOfGame = app().Instance<ManagerOfGame>();
  if (platform::Multiplayer* service = MultiplayerOf(app())) {
    endpoint_ = std::make_unique<platform::MessageEndpoint>(*service, VIEW_ID);
    endpoint_->OnEveryDraw([this](const platform::RemoteCall& call) { LogDraw(call); });
    callbacks_ = service->AddCallbackTarget(*this);
    endpoint_->SetGate([this](const platform::RemoteCall& call) { return MayRunHere(call); });
    Listen();
  }
}

std::int64_t NetworkManager::IdleFrames(const FrameStep&, std::int64_t limit) const {
  return drawsEnded_ || !managerOfGame || !managerOfGame->isGameOver || !IsMasterClient() ? limit : 0;
}

void NetworkManager::Update() {
  if (goneToShow_) goneToShow_ = !MarkGoneToWatcher();
  LogRevealedSeed();
  // The match is over: the master tells the server so, and the room's seed is shown to everyone
  // (a recorded match can then be checked against it).
  if (drawsEnded_ || !managerOfGame || !managerOfGame->isGameOver || !IsMasterClient()) return;
  if (platform::Multiplayer* service = MultiplayerOf(app())) drawsEnded_ = service->EndDraws();
}

// The log holds every draw of the room and its commitment, so that a replay can check each
// face and hazard value against the seed the room reveals. A draw for a player's dice names
// that player when it came from the player's own phone, as the handlers take it.
void NetworkManager::LogDraw(const platform::RemoteCall& call) {
  const platform::DrawRecord& draw = call.draw;
  MatchRecorder& recorder = app().Shared<MatchRecorder>();
  platform::Multiplayer* service = MultiplayerOf(app());
  if (service && recorder.Commitment().empty()) recorder.SetCommitment(service->Draws().commitment);
  int player = -1;
  if (call.args.size() > draw.values.size() && std::holds_alternative<int32_t>(call.args.front())) {
    const int named = std::get<int32_t>(call.args.front());
    PlayerMovement* piece = PieceOf(named);
    if (piece && piece->multiplayerId != 0 && piece->multiplayerId == draw.sender) player = named;
  }
  RoomDrawEvent event{draw.index, draw.sender, player, draw.method, {}, draw.values};
  for (const platform::DrawRange& r : draw.ranges) event.ranges.emplace_back(r.min, r.max);
  FeedMatch(app(), event);
}

void NetworkManager::LogRevealedSeed() {
  MatchRecorder& recorder = app().Shared<MatchRecorder>();
  if (!recorder.Revealed().empty() || recorder.Commitment().empty()) return;
  platform::Multiplayer* service = MultiplayerOf(app());
  if (!service) return;
  const platform::RoomDraws& draws = service->Draws();
  if (!draws.revealedSeed.empty() && draws.commitment == recorder.Commitment()) recorder.Reveal(draws.revealedSeed);
}

void NetworkManager::OnDestroy() {
  callbacks_.Reset();
  endpoint_.reset();
}

void NetworkManager::Listen() {
  platform::MessageEndpoint& e = *endpoint_;
  e.On("SetPlayersId", [this](const std::vector<int32_t>& ids) { SetPlayersId(ids); });
  // Drawn by the server: the values are the last arguments.
  e.OnDrawn("InitBoard", [this](int32_t b, int32_t p, int32_t r, int32_t c) { InitBoard(b, p, r, c); });
  e.OnDrawn("StartDiceCountdown", [this](int32_t w, int32_t f) {
    if (FromMover(w)) StartDiceCountdown(w, f);
  });
  e.OnDrawn("Roll", [this](int32_t w, int32_t f) {
    if (FromMover(w)) Roll(w, f);
  });
  e.OnDrawn("RollDice", [this](int32_t w, int32_t f) {
    if (FromMover(w)) RollDice(w, f);
  });
  e.On("RerollTimerFinished", [this](int32_t w, int32_t n) { RerollTimerFinished(w, n); });
  e.On("ChangeTurn", [this](int32_t w, int32_t last, Vec3 pos, int32_t index, int32_t turn) {
    ChangeTurn(w, last, pos, index, turn);
  });
  e.On("GameFinished", [this](int32_t actor) { GameFinished(actor); });
  e.On("GameOver", [this](int32_t actor) { GameOver(actor); });
  e.OnDrawn("SendRattleSnakes", [this](int32_t r, int32_t c) { SendRattleSnakes(r, c); });
  e.OnDrawn("SendRattleSnakesSimple", [this](int32_t r, int32_t c) { SendRattleSnakesSimple(r, c); });
  e.On("SendCobraSnakes", [this] { SendCobraSnakes(); });
  e.On("SendCobraSnakesSimple", [this] { SendCobraSnakesSimple(); });
  e.On("SheildPowerup", [this](int32_t w) { SheildPowerup(w); });
  e.On("CatapultPowerup", [this] { CatapultPowerup(); });
  e.On("MagnentPowerup", [this](int32_t t) { MagnentPowerup(t); });
  e.On("FreezePowerup", [this](int32_t t, int32_t who) { FreezePowerup(t, who); });
  e.On("UnFreeze", [this](int32_t t) { UnFreeze(t); });
  e.On("SwapPowerup", [this](int32_t t, int32_t w) { SwapPowerup(t, w); });
  e.On("PlayerPaused", [this](bool paused, int32_t actor) { PlayerPaused(paused, actor); });
  e.On("PlayerKickedByMaster", [this](int32_t actor) { PlayerKickedByMaster(actor); });
}

int NetworkManager::LocalActor() const {
  platform::Multiplayer* service = MultiplayerOf(app());
  return service && service->InRoom() ? service->LocalPlayer().actorNumber : 0;
}

bool NetworkManager::IsMasterClient() const {
  platform::Multiplayer* service = MultiplayerOf(app());
  return service && service->IsMasterClient();
}

DiceController* NetworkManager::DiceOf(int playerIndex) const {
  return managerOfGame ? managerOfGame->DiceAtSeat(managerOfGame->GetPerspectiveIndex(playerIndex)) : nullptr;
}

bool NetworkManager::FromMover(int whosTurn) const {
  PlayerMovement* piece = PieceOf(whosTurn);
  return piece && piece->multiplayerId != 0 && piece->multiplayerId == CurrentSender();
}

PlayerMovement* NetworkManager::PieceOf(int playerIndex) const {
  if (!managerOfGame || playerIndex < 0 || playerIndex >= ManagerOfGame::MAX_PLAYERS) return nullptr;
  return managerOfGame->dicePlayers[playerIndex];
}

// ---- roster, board, turns ----

void NetworkManager::SetPlayersId(const std::vector<int32_t>& ids) {
  GameManager* gm = app().Instance<GameManager>();
  if (!managerOfGame || !gm) return;
  if (WatchingOnline(app())) {
    ShowRosterToWatcher(ids);
    TakeTargetsFromWatcher();
  }
  for (int i = 0; i < ManagerOfGame::MAX_PLAYERS; ++i) {
    PlayerMovement* piece = managerOfGame->dicePlayers[i];
    if (!piece) continue;
    piece->multiplayerId = i < static_cast<int>(ids.size()) ? ids[i] : 0;
    piece->isPlayer = false;
    if (piece->diceController) piece->diceController->SetDiceButtonInteractable(false);
  }
  if (DiceController* own = managerOfGame->DiceAtSeat(0); own && !WatchingOnline(app())) {
    own->SetDiceButtonInteractable(true);
  }
  PlayerMovement* local = managerOfGame->LocalPiece();
  if (local) local->isPlayer = true;
  gm->DisablePlayer(0);
  // The first turn is player index 0's. That is the master's piece unless the master role moved
  // before the match began; then the master would wait for a turn nobody starts.
  const int first = managerOfGame->activePlayers.empty() ? 0 : managerOfGame->activePlayers.front();
  if (local && local->playerId == first) {
    gm->IsYourTurn = true;
    if (DiceController* own = managerOfGame->DiceAtSeat(0); own && own->rollController) own->rollController->canStart = true;
  }
  gm->PlayersInitialized = true;
  managerOfGame->SeatPlayers();
  goneToShow_ = WatchingOnline(app());
}

void NetworkManager::InitBoard(int _randomBoard, int _randomPos, int _randomRow, int _randomColumn) {
  if (!managerOfGame || !managerOfGame->activePlayers.empty()) return;  // a replay of the set-up
  managerOfGame->InitBoard(_randomBoard);
  // A watcher gets the whole match in one dispatch: the pieces shown here start (on square 1)
  // at the next update, which must come before the moves that follow put them elsewhere.
  if (WatchingOnline(app()) && endpoint_) endpoint_->HoldUntilNextDispatch();
  BoardMode* board = app().Instance<BoardMode>();
  if (!board) return;
  if (board->currentBoard == Boards::Rainforest) board->ShowPuddleLayout(_randomPos);
  if (board->currentBoard == Boards::Rattlesnake) board->PlaceRattleSnakes(_randomRow, _randomColumn);
}

void NetworkManager::StartDiceCountdown(int whosTurn, int random) {
  if (DiceController* dice = DiceOf(whosTurn)) {
    dice->dicetemp = random;
    dice->StartDiceCountdown(static_cast<float>(TURN_COUNTDOWN));
  }
}

void NetworkManager::Roll(int whosTurn, int random) {
  if (DiceController* dice = DiceOf(whosTurn)) {
    dice->dicetemp = random;
    dice->RollDice("Button");
  }
}

void NetworkManager::RollDice(int whosTurn, int random) {
  if (DiceController* dice = DiceOf(whosTurn)) {
    dice->SettleRoll();
    FeedMatch(app(), RerollEvent{whosTurn});
    if (dice->rollController) dice->rollController->canStart = true;
    dice->dicetemp = random;
    dice->RollDice("ReRoll");
  }
}

void NetworkManager::RerollTimerFinished(int whosTurn, int _moveForwardCount) {
  PlayerMovement* piece = PieceOf(whosTurn);
  GameManager* gm = app().Instance<GameManager>();
  if (!piece || !gm || !managerOfGame) return;
  // The rules take the roll before the walk, also when this phone is behind the mover's: its
  // countdown still running, or its dice still tumbling.
  if (DiceController* dice = DiceOf(whosTurn)) {
    if (dice->diceCounter) dice->RollDice();
    dice->SettleRoll();
  }
  const bool impossible = piece->totalWayPoint < _moveForwardCount + piece->currentBoardIndex;
  if (!impossible) FeedMatch(app(), WalkEvent{whosTurn});
  piece->isMoveAllow = !impossible;
  piece->moveForwardCount = impossible ? 0 : _moveForwardCount;
  gm->RerollTimerFinished = true;
  if (impossible && piece->isPlayer) {
    BoardMode* board = app().Instance<BoardMode>();
    managerOfGame->ChangeTurn(gm->GetNextTurn(whosTurn), whosTurn, piece->transform().position(), piece->currentBoardIndex,
                              board ? board->BoardTurn() : 0);
  }
}

void NetworkManager::ChangeTurn(int _whosTurn, int lastTurn, Vec3 lastPos, int _currentBoardIndex, int boardTurn) {
  GameManager* gm = app().Instance<GameManager>();
  if (!gm || !managerOfGame) return;
  // The mover's move ended before it handed the turn on; a phone that has not seen it end yet
  // (catching up, or behind in real time) ends it on the mover's square.
  const MatchState& rules = app().Shared<MatchRecorder>().State();
  const bool walking = lastTurn >= 0 && lastTurn < MatchSetup::MAX_PLAYERS && rules.pieces[lastTurn].walking;
  const bool cutShort = walking && rules.whosTurn == lastTurn;
  std::optional<MatchStep> moveEnd;
  if (cutShort) {
    moveEnd = FeedMatch(app(), MoveEvent{lastTurn});
    CheckMoveEnd(app(), lastTurn, _currentBoardIndex + 1);
  }
  PlayerMovement* last = PieceOf(lastTurn);
  // A phone behind in real time may have seen a hazard send the piece on since that move ended
  // (the rules say where): the mover's square is then no longer the piece's.
  const bool movedOnSince = !cutShort && lastTurn >= 0 && lastTurn < MatchSetup::MAX_PLAYERS &&
                            rules.pieces[lastTurn].at != _currentBoardIndex;
  if (last && !movedOnSince) {
    last->transform().SetPosition(lastPos);
    last->currentBoardIndex = _currentBoardIndex;
    // A phone that had not seen the move end yet (real time) stops it where the mover's did.
    if (!last->rattleAttack && !last->isCobraIndex && !last->isCobraAttack) {
      last->isMoveAllow = false;
      last->moveForwardCount = 0;
      last->jumpIndex = 0;
    }
  }
  // What the mover's phone did at the end of that move, before it handed the turn on: the
  // power-ups in force on it end, and a piece on the last square has finished.
  if (last && moveEnd) {
    if (last->currentBoardIndex == last->totalWayPoint) last->isReachedEnd = true;
    if (BoardMode* board = app().Instance<BoardMode>()) board->MoveEnded(*moveEnd);
    managerOfGame->EndMovePowerups(*last, *moveEnd);
  }
  FeedMatch(app(), TurnEvent{_whosTurn, lastTurn, boardTurn});
  gm->RerollTimerFinished = false;
  ++managerOfGame->turnsChanged;
  PlayerMovement* next = PieceOf(_whosTurn);
  if (next && next->isPlayer && next->multiplayerId == LocalActor()) {
    // The local player's own seat: its dice is the one that moves this piece.
    if (next->diceController && next->diceController->rollController) next->diceController->rollController->canStart = true;
    gm->IsYourTurn = true;
  }
}

void NetworkManager::GameFinished(int playerId) {
  platform::Multiplayer* service = MultiplayerOf(app());
  PlayerMovement* piece = managerOfGame ? managerOfGame->GetPlayer(playerId) : nullptr;
  if (!piece || !service) return;
  std::vector<int>& ranking = managerOfGame->playerRanking;
  if (std::find(ranking.begin(), ranking.end(), piece->playerId) != ranking.end()) return;  // told twice
  FeedMatch(app(), FinishEvent{piece->playerId});
  ranking.push_back(piece->playerId);
  const int rank = static_cast<int>(ranking.size());
  if (DiceController* dice = DiceOf(piece->playerId)) dice->GameFinished(rank);
  if (rank >= managerOfGame->RoomPlayerCount() - 1 && !managerOfGame->isGameOver) {
    // A watcher's results credit no one's prize to it.
    const int local = WatchingOnline(app()) ? ManagerOfGame::NO_PLAYER : managerOfGame->LocalPlayerIndex();
    managerOfGame->GameOver(local, local, "");
  }
}

void NetworkManager::GameOver(int multiplayerId) {
  platform::Multiplayer* service = MultiplayerOf(app());
  GameManager* gm = app().Instance<GameManager>();
  if (world().activeSceneBuildIndex() == MATCH_SCENE && gm && gm->ManagerOfGame) {
    ManagerOfGame& manager = *gm->ManagerOfGame;
    PlayerMovement* piece = manager.GetPlayer(multiplayerId);
    if (manager.LocalPiece() && piece && !manager.isGameOver) {
      manager.GameOver(piece->playerId, manager.LocalPlayerIndex(), "");
    }
  }
  if (service && service->InRoom()) service->LeaveRoom();
}

// ---- hazards, drawn by the master ----

void NetworkManager::SendRattleSnakes(int randomRow, int randomColumn) {
  SendRattleSnakesSimple(randomRow, randomColumn);
}

void NetworkManager::SendRattleSnakesSimple(int randomRow, int randomColumn) {
  BoardMode* board = app().Instance<BoardMode>();
  if (board && !(managerOfGame && managerOfGame->isGameOver)) board->StartRattleSweep(randomRow, randomColumn);
}

void NetworkManager::SendCobraSnakes() {
  SendCobraSnakesSimple();
}

void NetworkManager::SendCobraSnakesSimple() {
  BoardMode* board = app().Instance<BoardMode>();
  if (board && !(managerOfGame && managerOfGame->isGameOver)) board->EnableCobraSnakes();
}

// ---- power-ups ----

void NetworkManager::SheildPowerup(int whosTurn) {
  if (managerOfGame) managerOfGame->PutShieldInForce(PieceOf(whosTurn));
}

void NetworkManager::CatapultPowerup() {
  if (managerOfGame) managerOfGame->PutCatapultInForce();
}

void NetworkManager::MagnentPowerup(int target) {
  DiceController* dice = DiceOf(target);
  if (!managerOfGame || !dice) return;
  managerOfGame->MarkMagnetTarget(*dice);
  // In force on every phone from the message on, as the freeze is: a selection another phone
  // makes later (which drops targets not yet in force) must not drop it on that phone only.
  dice->MagnetInForce();
  FeedMatch(app(), PowerEvent{PowerChange::MagnetOn, managerOfGame->PlayerOnTurn()});
  if (CurrentSender() == LocalActor() && managerOfGame->magnetCount > 0) {
    managerOfGame->SpendPowerup(MAGNET_ID);
    managerOfGame->SelectionUsed();
  }
}

void NetworkManager::FreezePowerup(int target, int whoFreezed) {
  DiceController* dice = DiceOf(target);
  if (!managerOfGame || !dice) return;
  if (managerOfGame->LocalPiece() && managerOfGame->LocalPlayerIndex() == whoFreezed && managerOfGame->freezeCount > 0) {
    managerOfGame->SpendPowerup(FREEZE_ID);
    managerOfGame->SelectionUsed();
  }
  PlaySfx(app(), Sfx::FREEZE);
  managerOfGame->RefreshTargets();
  if (dice->targetImg) dice->targetImg->SetActive(true);
  if (!dice->isFreezeActivate) FeedMatch(app(), PowerEvent{PowerChange::Frozen, whoFreezed, target});
  dice->FreezeInForce();
  if (dice->playerMovement) dice->playerMovement->SetPieceFreeze();
  managerOfGame->ResetEnemyPowerup();
  managerOfGame->FreezeOnPlay(dice->playerMovement);
  Fire(managerOfGame->powerFreeze, DISABLE);
}

void NetworkManager::UnFreeze(int target) {
  if (DiceController* dice = DiceOf(target); dice && managerOfGame) managerOfGame->ReleaseFreeze(*dice);
}

void NetworkManager::SwapPowerup(int target, int whosTurn) {
  DiceController* dice = DiceOf(target);
  if (!managerOfGame || !dice) return;
  managerOfGame->SwapWithTarget(*dice, PieceOf(whosTurn));
}

}  // namespace coil
