// Watching a room's match: the lobby's side. A watcher takes no seat and stakes nothing; it
// waits in the room's lobby until the match runs, then follows the master's load like the players.
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/match_hand_over.h"
#include "online/launcher.h"
#include "online/menu_hooks.h"
#include "platform/player_properties.h"
#include "online/private.h"

namespace coil {

void Launcher::WatchMatch(const std::string& roomName) {
  if (!service_ || service_->State() != platform::ClientState::ConnectedToMaster || roomName.empty()) return;
  SetButtons(multiplayerButtons, false);
  SetButtons(offlineButtons, false);
  isMatchmaking = true;
  timeElapsed = 0;
  service_->WatchRoom(roomName);
}

void Launcher::OnWatchRoomFailed(int, std::string_view message) {
  app().log().Log("Failed to watch room: " + std::string(message));
  isMatchmaking = false;
  if (joinRoomError) {
    // The popup clears its error line when it shows: show it first, then the message.
    if (Private* panel = app().world().FindObjectOfType<Private>(true); panel && panel->privatePopup) {
      panel->privatePopup->SetActive(true);
    }
    joinRoomError->text = "No match to watch with this room code";
    joinRoomError->gameObject().SetActive(true);
  }
  SetButtons(multiplayerButtons, true);
  SetButtons(offlineButtons, true);
}

void Launcher::EnterAsWatcher() {
  app().log().Log("Watching room.");
  const platform::RoomInfo* room = service_->CurrentRoom();
  if (!room) return;
  LudoController& ludo = app().Shared<LudoController>();
  const int map = IntProperty(room->customProperties, MAP_PROP_KEY, 0);
  if (map >= 0 && map < LobbyMenu::BOARD_COUNT) {
    ludo.boards = static_cast<Boards>(map);
    if (menuManager) menuManager->ShowRoomBoard(map);
  }
  // The results show the players' prizes at the room's bet; none is the watcher's.
  Currency(app()).currentCoinBet = IntProperty(room->customProperties, BET_PROP_KEY, 0);
  ludo.numberOfPlayers = room->playerCount;
  betAnimStarted_ = false;
  startGameCR.Stop();
  matchingMakingTimeoutCR.Stop();
  HandOverToWatch();
  // Until the match runs (the master's load) the watcher sees the room's lobby, with its seats.
  ToggleMatchmacking(true);
  ShowSeats(room);
}

void Launcher::HandOverToWatch() {
  const LudoController& ludo = app().Shared<LudoController>();
  LaunchedMatch launched;  // no power-ups: a watcher plays nothing
  launched.bet = Currency(app()).currentCoinBet;
  HandOverMatch(app(), DataTransferInfo(false, ludo.numberOfPlayers, false, {}, {}), std::move(launched), false);
}

}  // namespace coil
