// The private room's side of the lobby: its code, joining by code, the host's start and the
// invitation. A code admits whoever holds it, so it is never written to the log.
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "match/bet_ladder.h"
#include "match/bet_prizes.h"
#include "match/currency.h"
#include "online/invitation.h"
#include "match/ludo_controller.h"
#include "online/launcher.h"
#include "platform/player_properties.h"
#include "online/private.h"
#include "powerups/board_mode.h"
#include "platform/message_endpoint.h"

namespace coil {

std::string Launcher::PrivateCode(int betIndex, int number) { return std::to_string(betIndex) + std::to_string(number); }

void Launcher::CreatePrivateMatch(int _mapID, int _betAmount) {
  if (!service_ || service_->State() != platform::ClientState::ConnectedToMaster) return;
  const PrivateRoom& room = app().Shared<PrivateRoom>();
  // Only a stake of the table gives a code of four digits that friends can type and join.
  if (room.IsCreate && BetIndex(_betAmount) < 0) {
    app().log().LogWarning("CreatePrivateMatch: a bet of " + std::to_string(_betAmount) + " is not a stake of the table");
    return;
  }
  SetButtons(multiplayerButtons, false);
  SetButtons(offlineButtons, false);
  mapID = _mapID;
  betAmount = _betAmount;
  isMatchmaking = true;
  timeElapsed = 0;
  if (room.IsCreate) {
    CreatePrivateRoom();
  } else {
    service_->JoinRoom(room.RoomName);
  }
}

void Launcher::CreatePrivateRoom() {
  platform::RoomOptions options;
  options.isOpen = true;
  options.isVisible = false;
  options.maxPlayers = app().Shared<LudoController>().numberOfPlayers;
  options.customRoomProperties = {{MAP_PROP_KEY, mapID}, {BET_PROP_KEY, betAmount}};
  options.customRoomPropertiesForLobby = {MAP_PROP_KEY, BET_PROP_KEY};
  std::string code = PrivateCode(BetIndex(betAmount), app().random().Range(100, 1000, "room_code"));
  app().Shared<PrivateRoom>().RoomName = code;
  service_->CreateRoom(code, options);
}

void Launcher::OnJoinRoomFailed(int, std::string_view message) {
  app().log().Log("Failed to join room: " + std::string(message));
  PrivateRoom& room = app().Shared<PrivateRoom>();
  if (room.IsCreate) {
    CreatePrivateRoom();
    return;
  }
  if (Private* panel = app().world().FindObjectOfType<Private>(true); panel && panel->powerupPopup) {
    panel->powerupPopup->SetActive(false);
  }
  // The popup clears its error line when it shows: show it first, then the message.
  if (joinRoomError) {
    if (Private* panel = app().world().FindObjectOfType<Private>(true); panel && panel->privatePopup) {
      panel->privatePopup->SetActive(true);
    }
    joinRoomError->text = "Please enter a valid room code";
    joinRoomError->gameObject().SetActive(true);
  }
  SetButtons(multiplayerButtons, true);
}

void Launcher::OnPrivateStartButtonPressed() {
  if (!service_ || !service_->IsMasterClient() || !endpoint_ || !EveryoneReady()) return;
  if (const platform::RoomInfo* room = service_->CurrentRoom()) {
    app().Shared<LudoController>().numberOfPlayers = room->playerCount;
  }
  endpoint_->Rpc("PlayBetAnim", platform::RpcTarget::AllBufferedViaServer);
}

void Launcher::OnReadyButtonPressed() {
  if (!service_ || !service_->InRoom() || !isMatchmaking) return;
  service_->SetLocalPlayerProperties({{READY_KEY, true}});
  if (readyButton) readyButton->gameObject().SetActive(false);
}

void Launcher::ShowStake(bool shown, int board, int bet, int maxPlayers) {
  if (stakeRow) stakeRow->SetActive(shown);
  if (!shown) return;
  if (roomBoardText) {
    roomBoardText->text = board >= 0 && board < 4 ? BoardName(static_cast<Boards>(board)) : std::string();
  }
  if (roomBetText) roomBetText->text = std::to_string(bet);
  if (roomPrizeText) roomPrizeText->text = std::to_string(FirstPrize(bet, maxPlayers));
}

void Launcher::RefuseJoin(int requiredCoins) {
  StopMatchmacking();
  Private* panel = app().world().FindObjectOfType<Private>(true);
  if (!panel) return;
  if (panel->powerupPopup) panel->powerupPopup->SetActive(false);
  if (panel->privatePopup) panel->privatePopup->SetActive(true);
  panel->ShowCoinsError(requiredCoins);
}

void Launcher::InvitePlayers() {
  Invitations& invitations = app().Shared<Invitations>();
  if (!invitations.sheet) return;
  auto alive = Watcher();
  // The sheet answers at a later dispatch, so the flag is up before the answer can come.
  sendingInvite = true;
  invitations.sheet->Open(PrivateRoomInvitation(app().Shared<PrivateRoom>().RoomName, invitations.storeLink),
                          [this, alive](platform::ShareResult) {
                            if (!alive.expired()) sendingInvite = false;
                          });
}

}  // namespace coil
