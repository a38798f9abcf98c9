// A player whose phone goes to the background: every phone shows the player's connecting panel,
// and the master client removes a player who stays away for 10 seconds.
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "platform/multiplayer_service.h"
#include "online/network_manager.h"
#include "powerups/board_mode.h"

namespace coil {

void NetworkManager::PlayerPaused(bool isPaused, int networkPlayerId) {
  app().log().Log("playerpaused " + std::string(isPaused ? "True" : "False") + " " + std::to_string(networkPlayerId));
  PlayerMovement* piece = managerOfGame ? managerOfGame->GetPlayer(networkPlayerId) : nullptr;
  if (!piece) return;
  if (DiceController* dice = DiceOf(piece->playerId)) dice->ShowConnectingPanel(isPaused);
  // A phone never waits for itself: its own copy of the message runs before it has heard that it
  // handed the master role over, and its wait would end in removing itself.
  if (!IsMasterClient() || networkPlayerId == LocalActor()) return;
  auto wait = waitingForPlayersRoutines.find(networkPlayerId);
  if (isPaused && wait == waitingForPlayersRoutines.end()) {
    waitingForPlayersRoutines[networkPlayerId] = StartCoroutine(WaitingForPlayerCoroutine(networkPlayerId));
  } else if (!isPaused && wait != waitingForPlayersRoutines.end()) {
    StopCoroutine(wait->second);
    waitingForPlayersRoutines.erase(wait);
  }
}

void NetworkManager::OnPlayerConnectionLost(const platform::Player& otherPlayer) {
  PlayerPaused(true, otherPlayer.actorNumber);
}

void NetworkManager::OnPlayerConnectionBack(const platform::Player& otherPlayer) {
  PlayerPaused(false, otherPlayer.actorNumber);
}

Routine NetworkManager::WaitingForPlayerCoroutine(int networkPlayerId) {
  co_await WaitForSeconds(ABSENCE_LIMIT);
  waitingForPlayersRoutines.erase(networkPlayerId);
  PlayerMovement* piece = managerOfGame ? managerOfGame->GetPlayer(networkPlayerId) : nullptr;
  platform::Multiplayer* service = MultiplayerOf(app());
  if (!piece || !service) co_return;
  service->CloseConnection(networkPlayerId);
  Rpc("PlayerKickedByMaster", platform::RpcTarget::AllBufferedViaServer, int32_t{networkPlayerId});
  if (piece->playerId == app().Shared<LudoController>().whosTurn) {
    GameManager* gm = app().Instance<GameManager>();
    BoardMode* board = app().Instance<BoardMode>();
    // The next player after the removed one, not after the master's own last turn.
    managerOfGame->ChangeTurn(gm ? gm->GetNextTurn(piece->playerId) : 0, piece->playerId,
                              piece->transform().position(), piece->currentBoardIndex, board ? board->BoardTurn() : 0);
  }
}

void NetworkManager::PlayerKickedByMaster(int playerId) {
  if (!managerOfGame) return;
  managerOfGame->playersKicked.push_back(playerId);
  GameManager* gm = app().Instance<GameManager>();
  const platform::Player* player = managerOfGame->GetPhotonPlayer(playerId);
  if (gm && player) gm->OnPlayerLeftRoom(*player);
}

}  // namespace coil
