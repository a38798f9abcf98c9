// The persistent manager online: the roster, the local player's turn, departures and a lost
// connection.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "match/dice_controller.h"
#include "match/frontend_seams.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "match/ui_manager.h"
#include "platform/multiplayer_service.h"
#include "match/match_sender.h"
#include "powerups/board_mode.h"

namespace coil {

// Mirrors the tests in Update: 0 wherever Update has something to do, the full limit where it
// would only wait. New work in Update needs its condition here too, or its frames would count as
// idle.
std::int64_t GameManager::IdleFrames(const FrameStep&, std::int64_t limit) const {
  if (duplicate_) return limit;
  if (!listening_ && MultiplayerOf(app())) return 0;
  const int scene = world().activeSceneBuildIndex();
  if (SearchHomeMenu && scene == MENU_SCENE) return 0;
  if (scene == MATCH_SCENE && (!DataTransferInfo.IsOffline || !Initialized)) return 0;
  return limit;
}

void GameManager::ListenToService() {
  // Update calls this every frame because the service may appear late; the flag keeps it to one
  // registration.
  if (listening_) return;
  if (platform::Multiplayer* service = MultiplayerOf(app())) {
    registration_ = service->AddCallbackTarget(*this);
    listening_ = true;
  }
}

void GameManager::OnlineUpdate() {
  platform::Multiplayer* service = MultiplayerOf(app());
  if (!service || !service->InRoom()) return;
  if (!Initialized) Init();
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  if (!manager) return;
  // The swap movers run before the turn checks below, so a swap under way keeps moving on another
  // player's turn and after the game is over.
  if (manager->isEnemymover) manager->MoveEnemySwap();
  if (manager->isPlayerMover) manager->MovePlayerSwap();
  if (!PlayersInitialized || manager->isGameOver) return;
  LudoController& ludo = app().Shared<LudoController>();
  PlayerMovement* local = manager->LocalPiece();
  if (!local || ludo.whosTurn != local->playerId || !IsYourTurn) return;
  BoardMode* board = app().Instance<BoardMode>();
  // IsYourTurn is still set at this point, so a turn that arrives during a roll or a board hazard
  // is held and tried again next frame.
  if (manager->isRolling || (board && board->HazardRunning())) return;
  // Cleared before the countdown is sent: this runs every frame, and a flag left standing would
  // send the countdown again and again within one turn.
  IsYourTurn = false;
  if (local->isPlayer && manager->powerupObject) manager->powerupObject->SetActive(true);
  if (MatchSender* network = app().Instance<MatchSender>()) {
    network->Draw("StartDiceCountdown", {{0, 6, "dice"}}, int32_t{local->playerId});
  }
  // A swap stays in force on each phone until that phone's player is next on turn.
  manager->EndSwapIfArrived();
}

void GameManager::Init() {
  // Set before the early return below, so phones that are not the master also pass through here
  // once per match. Only the master sends the roster, which keeps the player order the same on
  // every phone.
  Initialized = true;
  ManagerOfGame = app().Instance<coil::ManagerOfGame>();
  SoundManager* sound = app().Instance<SoundManager>();
  SyncMusicToggle(app(), sound && sound->muteMusic);
  platform::Multiplayer* service = MultiplayerOf(app());
  MatchSender* network = app().Instance<MatchSender>();
  if (!service || !service->IsMasterClient() || !network) return;
  std::vector<int> ids = SetPlayersId();
  network->Rpc("SetPlayersId", platform::RpcTarget::AllBufferedViaServer, std::vector<int32_t>(ids.begin(), ids.end()));
}

std::vector<int> GameManager::SetPlayersId() {
  // Places without a player keep 0. If actors 2 and 5 are in the room, the list starts 2, 5 and
  // the rest is 0, making them player indexes 0 and 1.
  std::vector<int> ids(coil::ManagerOfGame::MAX_PLAYERS, 0);
  platform::Multiplayer* service = MultiplayerOf(app());
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  if (!service || !manager) return ids;
  // Join order, which is ascending actor numbers: player index i is the i-th to have joined.
  std::vector<platform::Player> players = service->PlayerList();
  for (std::size_t i = 0; i < players.size() && i < ids.size(); ++i) {
    ids[i] = players[i].actorNumber;
    if (manager->dicePlayers[i]) manager->dicePlayers[i]->multiplayerId = ids[i];
  }
  return ids;
}

void GameManager::OnDisconnected(platform::DisconnectCause cause) {
  const int scene = world().activeSceneBuildIndex();
  if (scene == MENU_SCENE) {
    // The lobby tells the player and marks it told (`done`); marking it here too would make the
    // lobby's no-internet path depend on which of the two hears of it first.
    if (!done) app().log().Log("connection to the game server lost");
    return;
  }
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  if (scene != MATCH_SCENE || DataTransferInfo.IsOffline || !manager || manager->isGameOver) return;
  if (cause == platform::DisconnectCause::ClosedByMaster) {
    // The master removed this phone's player: the results say so, with no prize.
    const int local = manager->LocalPiece() ? manager->LocalPiece()->playerId : 0;
    manager->GameOver(local, local, UIManager::DISCONNECTED);
    return;
  }
  // The message outlives the scene change in lastExitMessage, since the menu is what shows it to
  // the player.
  lastExitMessage = cause == platform::DisconnectCause::DisconnectByClientLogic
                        ? "You were away too long, so the match went on without you."
                        : "The connection to the game server was lost, so the match ended.";
  app().log().Log(lastExitMessage);
  world().LoadScene(MENU_SCENE);
  GoHome();
}

void GameManager::OnPlayerLeftRoom(const platform::Player& otherPlayer) {
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  platform::Multiplayer* service = MultiplayerOf(app());
  if (world().activeSceneBuildIndex() != MATCH_SCENE || DataTransferInfo.IsOffline || !manager || !service) return;
  const int actor = otherPlayer.actorNumber;
  std::erase(manager->playersKicked, actor);
  // A removal is reported twice, by the server and by the master's message: handled once, or a
  // three-player match would end at the first removal.
  if (!departed_.insert(actor).second) return;
  PlayerMovement* leaver = manager->GetPlayer(actor);
  // 0 is the filler SetPlayersId leaves in empty places, so it names no player.
  if (!leaver || actor == 0) return;
  const int leaverIndex = leaver->playerId;
  FeedMatch(app(), LeaveEvent{leaverIndex});
  std::vector<int>& ranking = manager->playerRanking;
  const LudoController& ludo = app().Shared<LudoController>();
  // Counts the players still in play from the dice already marked as left; the leaver's own dice
  // is only told further down, by LeaveGame. With three players and none marked, the count is 3
  // and the match goes on; with one marked earlier it is 2 and the match ends.
  int inPlay = ludo.numberOfPlayers;
  // A leaver who is already ranked skips the subtraction, so in a match of three or more players
  // such a departure does not end the game for the others.
  if (std::find(ranking.begin(), ranking.end(), leaverIndex) == ranking.end()) {
    for (int seat = 0; seat < ludo.numberOfPlayers; ++seat) {
      if (DiceController* dice = manager->DiceAtSeat(seat); dice && dice->hasLeft) --inPlay;
    }
  }
  PlayerMovement* local = manager->LocalPiece();
  const bool watching = service->Watching();
  // The leave event above has been fed to the rules by now, even if the game is over. A watching
  // phone has no piece of its own but still follows the departure.
  if (manager->isGameOver || (!local && !watching)) return;
  if (local && actor == service->LocalPlayer().actorNumber) {
    manager->GameOver(local->playerId, local->playerId, UIManager::DISCONNECTED);
    return;
  }
  if (inPlay > 2) {
    if (DiceController* dice = manager->DiceAtSeat(manager->GetPerspectiveIndex(leaverIndex))) dice->LeaveGame();
    PlaySfx(app(), Sfx::PLAYER_LEFT);
    return;
  }
  // Players in the service's list who are not yet ranked take the next places in list order.
  // GameOver then appends whoever is missing, so they come ahead of unranked players no longer in
  // the room.
  for (const platform::Player& player : service->PlayerList()) {
    PlayerMovement* piece = manager->GetPlayer(player.actorNumber);
    if (piece && std::find(ranking.begin(), ranking.end(), piece->playerId) == ranking.end()) {
      ranking.push_back(piece->playerId);
    }
  }
  const int own = local ? local->playerId : coil::ManagerOfGame::NO_PLAYER;
  // The size is read before GameOver fills the ranking. When one of two players leaves and nobody
  // has finished, only the remaining one is ranked, the size is 1 and LEFT is shown. An earlier
  // finisher makes it 2 and the message stays empty, as it does for a watcher.
  manager->GameOver(own, own, ranking.size() == 1 && local ? UIManager::LEFT : "");
}

}  // namespace coil
