/*
 * Keeps the phone connected while the menu shows and runs the search for a public room. JoinRoom
 * asks for a random room with the chosen board, bet and size, and when none is found
 * OnJoinRandomFailed creates one with the same values, which is why they are kept in members.
 * Stopping a search, losing the connection, pausing and quitting all put the lobby back through
 * ToggleMatchmacking. A phone without a multiplayer service has a null service_, so the
 * connecting, pausing and quitting paths check it first.
 */
#include "online/launcher.h"

#include <cstdio>

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "online/menu_hooks.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/sound_manager.h"
#include "platform/multiplayer_service.h"
#include "platform/player_properties.h"
#include "online/private.h"
#include "platform/social_pictures.h"
#include "platform/message_endpoint.h"

namespace coil {

namespace {
// 36 characters; GetRandomString draws its index from 0 to 35, so a change here needs the same
// change there.
constexpr const char* ROOM_NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int ROOM_NAME_MIN = 128, ROOM_NAME_END = 256;  // characters, 255 at most

// Leaves music that is already playing alone instead of starting it over.
void PlayMenuMusic(App& app) {
  SoundManager* sound = app.Instance<SoundManager>();
  if (sound && sound->MusicSource && !sound->MusicSource->isPlaying()) sound->PlayMusic();
}
}  // namespace

std::string Launcher::FormatTime(double seconds) {
  // The fraction is dropped and minutes are not split into hours: 125.9 gives 02:05 and 3600 gives
  // 60:00.
  auto whole = static_cast<long long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "Time Elasped: %02lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string Launcher::PlayersJoinedText(int joined, int maxPlayers) {
  return "Players Joined: " + std::to_string(joined) + "/" + std::to_string(maxPlayers);
}

Launcher::Launcher() = default;
Launcher::~Launcher() = default;

void Launcher::Awake() {
  // Registered before the service check, so the lobby can be found on a phone without a service
  // too.
  app().SetInstance<Launcher>(this);
  service_ = MultiplayerOf(app());
  if (!service_) return;
  registration_ = service_->AddCallbackTarget(*this);
  endpoint_ = std::make_unique<platform::MessageEndpoint>(*service_, VIEW_ID);
  endpoint_->On("PlayBetAnim", [this] { PlayBetAnim(); });
}

void Launcher::Start() {
  if (startButton) startButton->onClick.Add([this] { OnPrivateStartButtonPressed(); }, Watcher());
  if (shareButton) shareButton->onClick.Add([this] { InvitePlayers(); }, Watcher());
  // Online play waits for the connection; a phone with no service keeps the buttons as built.
  if (service_ && !service_->IsConnectedAndReady()) SetButtons(multiplayerButtons, false);
  // Also covers coming back to the menu with the connection still up: the buttons are then enabled
  // at once, with no new connect.
  ConnectToMaster();
}

void Launcher::Update() {
  if (timerText) timerText->text = FormatTime(timeElapsed);
  timeElapsed += app().time().deltaTime;
  // Reconnects while the menu shows, once a second rather than every frame of an outage; not
  // in the background or on the way out, which disconnected on purpose.
  if (service_ && !app().paused() && !app().quitting() && service_->State() == platform::ClientState::Disconnected &&
      app().time().unscaledTime - lastConnectAttempt_ >= RECONNECT_SECONDS) {
    ConnectToMaster();
  }
}

// Acts in two states only: disconnected starts an attempt, and ready outside a search enables the
// buttons. While a connection is still being made it does nothing, and OnConnectedToMaster enables
// them later.
void Launcher::ConnectToMaster() {
  if (!service_) return;
  service_->SetAutomaticallySyncScene(true);
  if (service_->State() == platform::ClientState::Disconnected) {
    // Noted before the attempt, so one that fails at once also waits RECONNECT_SECONDS. The
    // initial -1e9 lets the first attempt through.
    lastConnectAttempt_ = app().time().unscaledTime;
    if (service_->ConnectUsingSettings()) app().log().Log("Connecting to master server...");
  } else if (service_->IsConnectedAndReady() && !isMatchmaking) {
    SetButtons(multiplayerButtons, true);
  }
}

void Launcher::OnConnectedToMaster() {
  SetButtons(multiplayerButtons, true);
  app().log().Log("Connected to master server.");
}

// Update retries every second during an outage, so the done flag keeps each further disconnect
// from resetting the lobby again. Outside the menu scene the report is ignored.
void Launcher::OnDisconnected(platform::DisconnectCause) {
  if (world().activeSceneBuildIndex() != GameManager::MENU_SCENE) return;
  // Told once until the player next comes home from a match.
  GameManager* manager = app().Instance<GameManager>();
  if (manager && manager->done) return;
  NoInternet();
  if (manager) manager->done = true;
}

void Launcher::NoInternet() {
  ToggleMatchmacking(false);
  if (menuManager) menuManager->CancelBotMatch();
  SetButtons(multiplayerButtons, false);
  SetButtons(offlineButtons, true);
}

void Launcher::SetButtons(const std::vector<Button*>& buttons, bool interactable) {
  for (Button* button : buttons) {
    if (button) button->interactable = interactable;
  }
}

void Launcher::JoinRoom(int _mapID, int _betAmount) {
  // Requires the idle state on the master server; a tap while connecting or already in a room
  // changes nothing, not even the buttons.
  if (!service_ || service_->State() != platform::ClientState::ConnectedToMaster) return;
  SetButtons(multiplayerButtons, false);
  SetButtons(offlineButtons, false);
  timeElapsed = 0;
  mapID = _mapID;
  betAmount = _betAmount;
  isMatchmaking = true;
  // Fixed for the whole search: CreateRoom reads it for the room size if no room is found.
  nrOfPlayers = app().Shared<LudoController>().numberOfPlayers;
  service_->JoinRandomRoom({{MAP_PROP_KEY, mapID}, {BET_PROP_KEY, betAmount}}, nrOfPlayers);
}

void Launcher::OnJoinRandomFailed(int, std::string_view message) {
  app().log().Log("Failed to join random room: " + std::string(message));
  // An expected outcome rather than an error: this phone opens the room it was looking for and
  // waits in it.
  CreateRoom(mapID, betAmount);
}

std::string Launcher::GetRandomString(int length) {
  std::string name;
  for (int i = 0; i < length; ++i) name.push_back(ROOM_NAME_CHARACTERS[app().random().Range(0, 36, "room_name")]);
  return name;
}

void Launcher::CreateRoom(int map, int bet) {
  app().log().Log("Creating room...");
  mapID = map;
  betAmount = bet;
  platform::RoomOptions options;
  options.isOpen = true;
  options.isVisible = true;
  options.maxPlayers = nrOfPlayers;
  options.customRoomProperties = {{MAP_PROP_KEY, mapID}, {BET_PROP_KEY, betAmount}};
  // The same two keys JoinRoom searches by; a property used in the search has to be listed here as
  // well.
  options.customRoomPropertiesForLobby = {MAP_PROP_KEY, BET_PROP_KEY};
  service_->CreateRoom(GetRandomString(app().random().Range(ROOM_NAME_MIN, ROOM_NAME_END, "room_name_length")),
                       options);
}

// Takes back what JoinRoom did: both button groups, the search state and the lobby card.
void Launcher::OnCreateRoomFailed(int, std::string_view message) {
  app().log().Log("Failed to create room: " + std::string(message));
  SetButtons(multiplayerButtons, true);
  SetButtons(offlineButtons, true);
  ToggleMatchmacking(false);
  PlayMenuMusic(app());
}

void Launcher::StopMatchmacking() {
  app().log().Log("Stopping matchmacking...");
  ToggleMatchmacking(false);
  // Only the offline buttons are released here; OnConnectedToMaster releases the multiplayer ones.
  SetButtons(offlineButtons, true);
  PlayMenuMusic(app());
  EndSearch();
}

// Nothing of a stopped search may come back: not its timeout's bots, not its start.
void Launcher::EndSearch() {
  // Both routines stop before the room is left. A StartGame still waiting would otherwise see the
  // room vanish and act on it.
  matchingMakingTimeoutCR.Stop();
  startGameCR.Stop();
  if (menuManager) menuManager->CancelBotMatch();
  if (service_ && service_->InRoom()) service_->LeaveRoom();
}

void Launcher::OnApplicationPause(bool paused) {
  // Opening the share sheet can put the app in the background, so sendingInvite keeps the room
  // alive meanwhile. After any other pause, Update reconnects on return.
  if (!paused || sendingInvite || !service_) return;
  if (isMatchmaking) StopMatchmacking();
  service_->Disconnect();
}

void Launcher::OnApplicationQuit() {
  if (!service_) return;
  // The search is ended while still connected, so the room is left before the connection goes.
  if (isMatchmaking) StopMatchmacking();
  service_->Disconnect();
}

}  // namespace coil
