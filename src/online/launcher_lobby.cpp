// The lobby of a room: who sits where, the players-joined line, the timeout to a bot match for
// a creator alone, and the start of the match for the whole room.
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "online/menu_hooks.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "online/launcher.h"
#include "platform/player_properties.h"
#include "online/private.h"
#include "platform/social_pictures.h"
#include "platform/message_endpoint.h"

namespace coil {

// Sets up the lobby for whichever way the phone came in: watcher, public search, private creator
// or joiner by code. The order matters: ToggleMatchmacking hides the stake row and the ready
// button, so both are shown after it, and StartGame stops waiting as soon as isMatchmaking is
// false, so the flag must be set before the routine starts.
void Launcher::OnJoinedRoom() {
  if (service_->Watching()) {
    EnterAsWatcher();
    return;
  }
  app().log().Log("Joined room.");
  const PrivateRoom& privateRoom = app().Shared<PrivateRoom>();
  // A room name marks a private room, and IsCreate tells its creator from a guest. In a public
  // search the name is empty, so nobody is a joiner.
  const bool isJoiner = !privateRoom.RoomName.empty() && !privateRoom.IsCreate;
  if (const platform::RoomInfo* joined = service_->CurrentRoom(); isJoiner && joined) {
    // The code only hints at the stake: the room's own bet decides, before anything is charged.
    int stake = IntProperty(joined->customProperties, BET_PROP_KEY, 0);
    // Coins equal to the stake are enough: 500 coins may join a room for 500, 499 are refused.
    if (stake > Currency(app()).TotalCoins()) {
      RefuseJoin(stake);
      return;
    }
  }
  SetButtons(multiplayerButtons, false);
  SetButtons(offlineButtons, false);
  ToggleMatchmacking(true);
  // Whoever chose the board and the bet has seen them; a joiner by code agrees in the lobby.
  SetPlayerCustomProperties(!isJoiner);
  // Each room gets its own presentation; without this reset a second match from the same menu
  // would never start.
  betAnimStarted_ = false;
  // A wait left from an earlier room must not start this one.
  startGameCR.Stop();
  startGameCR = StartCoroutine(StartGame());
  const platform::RoomInfo* room = service_->CurrentRoom();
  ShowSeats(room);
  if (room) {
    int map = IntProperty(room->customProperties, MAP_PROP_KEY, 0);
    LudoController& ludo = app().Shared<LudoController>();
    // The value comes from the room, so it is checked before the cast; outside the range, or at
    // the default 0 when missing, no invalid board results.
    if (map >= 0 && map < LobbyMenu::BOARD_COUNT) {
      ludo.boards = static_cast<Boards>(map);
      if (menuManager) menuManager->ShowRoomBoard(map);
    }
    int bet = IntProperty(room->customProperties, BET_PROP_KEY, 0);
    // The room's bet replaces the one chosen in the menu and becomes the stake used from here on.
    Currency(app()).currentCoinBet = bet;
    if (menuManager) menuManager->ShowRoomBet(bet);
    if (!privateRoom.RoomName.empty()) ShowStake(true, map, bet, room->maxPlayers);
  }
  if (readyButton) readyButton->gameObject().SetActive(isJoiner);
  bool isPrivate = !privateRoom.RoomName.empty();
  matchingMakingTimeoutCR.Stop();
  // Only the first player of a public room gets the timeout to a bot match. A private lobby waits
  // for friends without limit.
  if (!isPrivate && service_->PlayerList().size() == 1) matchingMakingTimeoutCR = StartCoroutine(MatchMakingTimeout());
  UpdateStartButton();
}

void Launcher::SetPlayerCustomProperties(bool ready) {
  GameManager* manager = app().Instance<GameManager>();
  if (!manager) return;
  // Written either way: the properties of an earlier room stay with the player.
  platform::Properties mine{{AVATAR_ID_KEY, std::to_string(manager->AvatarId())},
                            {PLAYER_NAME_KEY, manager->PlayerName()},
                            {READY_KEY, ready}};
  // isSocialLoggedIn is a callable that may be unset, so it is tested before it is called.
  if (manager->Profile().isSocialLoggedIn && manager->Profile().isSocialLoggedIn()) {
    mine[FB_ID_KEY] = manager->FacebookID();
  }
  service_->SetLocalPlayerProperties(mine);
}

// The lowest free index, or -1 when all seats are taken, which FillSeat ignores.
int Launcher::FreeSeat() const {
  for (std::size_t i = 0; i < playersUI.size(); ++i) {
    if (playersUI[i].actorNum == 0) return static_cast<int>(i);
  }
  return -1;
}

// The seat is held for the player at once; it shows once the player's name has arrived.
void Launcher::FillSeat(int actorNumber, int seat) {
  if (seat < 0 || seat >= SEATS) return;
  playersUI[static_cast<std::size_t>(seat)].actorNum = actorNumber;
  StartCoroutine(WaitForPhotonCustomProperties(actorNumber, seat));
}

Routine Launcher::WaitForPhotonCustomProperties(int actorNumber, int seat) {
  // The reference stays valid across the wait, because playersUI is a fixed array in this
  // component.
  PlayerUI& ui = playersUI[static_cast<std::size_t>(seat)];
  // Also ends when the seat changes hands or the player is gone; otherwise the routine would wait
  // forever for a name that cannot come.
  co_await WaitUntil([this, actorNumber, &ui] {
    const platform::Player* player = service_->FindPlayer(actorNumber);
    return ui.actorNum != actorNumber || !player || HasProperty(player->customProperties, PLAYER_NAME_KEY);
  });
  // Looked up again after the wait instead of keeping a pointer across it, since the player list
  // may have changed.
  const platform::Player* player = service_->FindPlayer(actorNumber);
  // Gone before its name came, or its seat given to someone else meanwhile.
  if (ui.actorNum != actorNumber || !player) co_return;
  GameManager* manager = app().Instance<GameManager>();
  if (manager && ui.avatar) {
    int avatar = AvatarIndexOf(*player, static_cast<int>(manager->avatars.size()));
    if (avatar < static_cast<int>(manager->avatars.size())) ui.avatar->sprite = manager->avatars[static_cast<std::size_t>(avatar)];
  }
  if (ui.name) ui.name->text = player->isLocal ? "You" : TextProperty(player->customProperties, PLAYER_NAME_KEY);
  if (ui.go) ui.go->SetActive(true);
  if (std::string fbId = TextProperty(player->customProperties, FB_ID_KEY); !fbId.empty()) {
    SocialPictures().Ask(fbId, ui.avatar);
  }
}

// Created on first use, so a lobby that never shows a seat holds no picture requests.
SocialPictureRequests& Launcher::SocialPictures() {
  if (!socialPictureContainers) socialPictureContainers = std::make_unique<SocialPictureRequests>(app(), Watcher());
  return *socialPictureContainers;
}

void Launcher::OnPlayerEnteredRoom(const platform::Player& newPlayer) {
  // Someone came, so the bot match is off.
  matchingMakingTimeoutCR.Stop();
  // The newcomer takes the first free seat, never one a player still sits in.
  FillSeat(newPlayer.actorNumber, FreeSeat());
  if (const platform::RoomInfo* room = service_->CurrentRoom(); room && playersJoined) {
    playersJoined->text = PlayersJoinedText(room->playerCount, room->maxPlayers);
  }
  UpdateStartButton();
}

// The others keep their seats: if the player in seat 1 of 0, 1 and 2 leaves, seat 1 goes to the
// next newcomer.
void Launcher::OnPlayerLeftRoom(const platform::Player& otherPlayer) {
  if (const platform::RoomInfo* room = service_->CurrentRoom(); room && playersJoined) {
    playersJoined->text = PlayersJoinedText(room->playerCount, room->maxPlayers);
  }
  UpdateStartButton();
  for (PlayerUI& seat : playersUI) {
    if (seat.actorNum != otherPlayer.actorNumber) continue;
    // Frees the seat and also ends a name wait still running for this player, which compares this
    // number.
    seat.actorNum = 0;
    if (seat.go) seat.go->SetActive(false);
    break;
  }
  if (std::string fbId = TextProperty(otherPlayer.customProperties, FB_ID_KEY); !fbId.empty()) {
    SocialPictures().Forget(fbId);
  }
}

// The start button belongs to the master, so it has to move when the master changes.
void Launcher::OnMasterClientSwitched(const platform::Player&) { UpdateStartButton(); }

void Launcher::OnPlayerPropertiesUpdate(const platform::Player&, const platform::Properties& changed) {
  // Name and avatar changes cannot affect the start button, only readiness can.
  if (changed.contains(READY_KEY)) UpdateStartButton();
}

// A player whose ready property has not arrived, or is not a bool, counts as not ready, so a
// newcomer holds up the start until the properties are in.
bool Launcher::EveryoneReady() const {
  if (!service_ || !service_->InRoom()) return false;
  for (const platform::Player& player : service_->PlayerList()) {
    auto found = player.customProperties.find(READY_KEY);
    const bool* ready = found == player.customProperties.end() ? nullptr : std::get_if<bool>(&found->second);
    if (!ready || !*ready) return false;
  }
  return true;
}

// Called after every change to one of its conditions: the search state, the player count, the
// master and readiness. The room need not be full: in a private room for four, the master can
// start with two once both are ready.
void Launcher::UpdateStartButton() {
  if (!startButton) return;
  const platform::RoomInfo* room = service_ ? service_->CurrentRoom() : nullptr;
  bool isPrivate = !app().Shared<PrivateRoom>().RoomName.empty();
  bool shown =
      isMatchmaking && isPrivate && room && service_->IsMasterClient() && room->playerCount > 1 && EveryoneReady();
  startButton->gameObject().SetActive(shown);
}

void Launcher::AddBot(int playerCount, int maxPlayers, int avatarId, const std::string& name) {
  // playerCount includes this bot: the second player, with a count of 2, sits in seat 1.
  int seat = playerCount - 1;
  if (seat < 0 || seat >= SEATS) return;
  PlayerUI& ui = playersUI[static_cast<std::size_t>(seat)];
  GameManager* manager = app().Instance<GameManager>();
  if (ui.avatar && manager && avatarId >= 0 && avatarId < static_cast<int>(manager->avatars.size())) {
    ui.avatar->sprite = manager->avatars[static_cast<std::size_t>(avatarId)];
  }
  if (ui.name) ui.name->text = name;
  if (ui.go) ui.go->SetActive(true);
  if (playersJoined) playersJoined->text = PlayersJoinedText(playerCount, maxPlayers);
}

Routine Launcher::MatchMakingTimeout() {
  co_await WaitForSeconds(app().random().Range(TIMEOUT_MIN, TIMEOUT_END, "matchmaking_timeout"));
  // MatchNotFound: the search ends here and the menu stages a bot match in this lobby.
  startGameCR.Stop();
  if (service_->InRoom()) service_->LeaveRoom();
  // isMatchmaking is left on, so the lobby card stays up while the bots take their seats.
  if (menuManager) menuManager->StartBotsMatch();
}

Routine Launcher::StartGame() {
  // Only the master waits and sends; the other phones start when its message reaches them.
  if (!service_->IsMasterClient()) co_return;
  co_await WaitUntil([this] {
    const platform::RoomInfo* room = service_->CurrentRoom();
    // Two ways out: the room is full and ready, or the search was stopped or the room is gone. The
    // check after the wait tells them apart by isMatchmaking.
    return !isMatchmaking || !room || (room->playerCount >= room->maxPlayers && EveryoneReady());
  });
  if (isMatchmaking && endpoint_) {
    // Goes to this phone as well, by way of the server, and is buffered, so a phone entering the
    // room later still receives it.
    endpoint_->Rpc("PlayBetAnim", platform::RpcTarget::AllBufferedViaServer);
  } else if (service_->InRoom()) {
    service_->LeaveRoom();
  }
}

void Launcher::PlayBetAnim() {
  // The full room and the host's start may both send it: one presentation, one stake.
  if (betAnimStarted_ || !menuManager) return;
  betAnimStarted_ = true;
  // Closed before the stakes are presented, so no new player joins a match that has begun.
  if (service_->IsMasterClient()) service_->SetRoomOpen(false);
  if (const platform::RoomInfo* room = service_->CurrentRoom()) {
    // The players actually present decide, not the room's size: a room for four started by two is
    // played by two.
    app().Shared<LudoController>().numberOfPlayers = room->playerCount;
  }
  if (service_->Watching()) {
    // Nothing staked: the watcher only waits for the master's load of the match.
    HandOverToWatch();
    return;
  }
  // Runs on every seated phone, the master's included, since each receives the same message.
  StartCoroutine(menuManager->BetAnimMultiplayer());
}

void Launcher::ToggleMatchmacking(bool isEnabled) {
  // The clock restarts for a new search; on stopping, the last value stays.
  if (isEnabled) timeElapsed = 0;
  isMatchmaking = isEnabled;
  // Taken from the shared state at the time of the call, so the private room's name must be set or
  // cleared before toggling.
  const std::string& roomName = app().Shared<PrivateRoom>().RoomName;
  bool isPrivate = !roomName.empty();
  if (roomNameText) {
    roomNameText->SetEnabled(isPrivate);
    // The parent is switched along with the text, so the element around the code disappears in
    // public rooms.
    if (Transform* parent = roomNameText->transform().parent()) parent->gameObject().SetActive(isPrivate);
    roomNameText->text = "Room Code: " + roomName;
  }
  if (privateHeader) privateHeader->SetActive(isPrivate);
  // Shown again by the room entry, from the room's own properties.
  if (stakeRow) stakeRow->SetActive(false);
  if (readyButton) readyButton->gameObject().SetActive(false);
  if (shareButton) shareButton->gameObject().SetActive(isPrivate);
  // Reads isMatchmaking, so it comes after the flag is set.
  UpdateStartButton();
  if (stopMatchmakingButton) stopMatchmakingButton->gameObject().SetActive(isEnabled);
  if (timerPanel) timerPanel->SetActive(isEnabled);
}

// Rebuilds the lobby from nothing, so seats and bots left from an earlier search do not linger.
void Launcher::ShowSeats(const platform::RoomInfo* room) {
  if (playersJoined && room) playersJoined->text = PlayersJoinedText(room->playerCount, room->maxPlayers);
  for (PlayerUI& seat : playersUI) {
    // Cleared before the seats are filled again, so a name wait from the earlier room finds
    // another number and ends without drawing.
    seat.actorNum = 0;
    if (seat.go) seat.go->SetActive(false);
  }
  SocialPictures().Clear();
  std::vector<platform::Player> players = service_->PlayerList();
  // Players take seats in list order; any beyond the four seats are counted in the text above but
  // not shown.
  for (std::size_t i = 0; i < players.size() && i < playersUI.size(); ++i) {
    FillSeat(players[i].actorNumber, static_cast<int>(i));
  }
}

}  // namespace coil
