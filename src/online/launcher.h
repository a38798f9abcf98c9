#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/world/component.h"
#include "platform/social_pictures.h"
#include "platform/multiplayer.h"

namespace coil {

class Button;
class GameObject;
class Image;
class LobbyMenu;
class SocialPictureRequests;
class Text;

namespace platform {
class MessageEndpoint;
}

// The lobby of "MainMenu": keeps the phone connected while the menu shows, searches for a room
// by board, bet and size, shows the seats filling up, the time searched and the players joined,
// hands over to a bot match when nobody comes, and starts the match for the whole room. Private
// rooms use the same lobby. app.Instance<Launcher>().
class Launcher : public Component, public platform::MultiplayerCallbacks {
 public:
  // One seat of the lobby. `actorNum` is 0 while the seat is free. Nested: the match screen has
  // a PlayerUI of its own.
  struct PlayerUI {
    GameObject* go = nullptr;
    Image* border = nullptr;
    Image* avatar = nullptr;
    Text* name = nullptr;
    int actorNum = 0;
  };

  static constexpr int SEATS = 4;
  static constexpr int VIEW_ID = 2;  // the lobby's endpoint of "PlayBetAnim"
  static constexpr const char* MAP_PROP_KEY = "map";
  static constexpr const char* BET_PROP_KEY = "bet";
  static constexpr int TIMEOUT_MIN = 5, TIMEOUT_END = 10;  // whole seconds, 5 to 9
  static constexpr double RECONNECT_SECONDS = 1;           // between attempts while disconnected

  Launcher();
  ~Launcher() override;

  Text* timerText = nullptr;
  Text* roomNameText = nullptr;
  GameObject* timerPanel = nullptr;  // the lobby card: shown while matchmaking
  Button* stopMatchmakingButton = nullptr;
  std::vector<Button*> multiplayerButtons;
  std::vector<Button*> offlineButtons;
  LobbyMenu* menuManager = nullptr;
  std::array<PlayerUI, SEATS> playersUI{};
  Text* playersJoined = nullptr;
  Button* shareButton = nullptr;
  Button* startButton = nullptr;
  GameObject* privateHeader = nullptr;
  Text* joinRoomError = nullptr;  // the private popup's error line
  // A private room's board, stake and first prize, shown in its lobby before anything is
  // charged; a joiner agrees to them with the ready button.
  GameObject* stakeRow = nullptr;
  Text* roomBoardText = nullptr;
  Text* roomBetText = nullptr;
  Text* roomPrizeText = nullptr;
  Button* readyButton = nullptr;
  // The seats waiting for (or showing) players' social pictures.
  std::unique_ptr<SocialPictureRequests> socialPictureContainers;

  int nrOfPlayers = 0;
  double timeElapsed = 0;  // seconds
  bool isMatchmaking = false;
  bool sendingInvite = false;
  int mapID = 0;
  int betAmount = 0;
  RoutineHandle matchingMakingTimeoutCR;
  RoutineHandle startGameCR;

  // "Time Elasped: MM:SS" of whole seconds, truncated.
  static std::string FormatTime(double seconds);
  static std::string PlayersJoinedText(int joined, int maxPlayers);
  // A code's first digit is the bet's index in the bet table, then three digits 100..999.
  static std::string PrivateCode(int betIndex, int number);

  void JoinRoom(int _mapID, int _betAmount);
  void CreatePrivateMatch(int _mapID, int _betAmount);
  // Follows the match of the room of that name (a private room's code) as a watcher: no seat,
  // no stake; the match screen shows as soon as the room's match runs.
  void WatchMatch(const std::string& roomName);
  // A bot shown in seat playerCount - 1, as a joining player would be.
  void AddBot(int playerCount, int maxPlayers, int avatarId, const std::string& name);
  void StopMatchmacking();
  void ToggleMatchmacking(bool isEnabled);
  void NoInternet();
  void OnPrivateStartButtonPressed();
  void InvitePlayers();
  void PlayBetAnim();
  // A joiner of a private room agrees to play for the room's stake.
  void OnReadyButtonPressed();

  // The service's reports.
  void OnConnectedToMaster() override;
  void OnDisconnected(platform::DisconnectCause cause) override;
  void OnJoinedRoom() override;
  void OnJoinRandomFailed(int returnCode, std::string_view message) override;
  void OnCreateRoomFailed(int returnCode, std::string_view message) override;
  void OnJoinRoomFailed(int returnCode, std::string_view message) override;
  void OnWatchRoomFailed(int returnCode, std::string_view message) override;
  void OnPlayerEnteredRoom(const platform::Player& newPlayer) override;
  void OnPlayerLeftRoom(const platform::Player& otherPlayer) override;
  void OnMasterClientSwitched(const platform::Player& newMaster) override;
  void OnPlayerPropertiesUpdate(const platform::Player& target, const platform::Properties& changed) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void ConnectToMaster();
  void CreateRoom(int map, int bet);
  void CreatePrivateRoom();
  // A watcher in the room: what the match scene needs, and the room's lobby until it starts.
  void EnterAsWatcher();
  void HandOverToWatch();
  std::string GetRandomString(int length);
  void SetPlayerCustomProperties(bool ready);
  void UpdateStartButton();
  // Every player in the room has agreed to its stake.
  bool EveryoneReady() const;
  void ShowStake(bool shown, int board, int bet, int maxPlayers);
  // A joiner whose coins do not cover the room's stake goes back to the code, told why.
  void RefuseJoin(int requiredCoins);
  void FillSeat(int actorNumber, int seat);
  // The room's count and every seat from its player list, the empty ones hidden.
  void ShowSeats(const platform::RoomInfo* room);
  int FreeSeat() const;
  void EndSearch();
  void SetButtons(const std::vector<Button*>& buttons, bool interactable);
  Routine MatchMakingTimeout();
  Routine StartGame();
  Routine WaitForPhotonCustomProperties(int actorNumber, int seat);
  SocialPictureRequests& SocialPictures();

  platform::Multiplayer* service_ = nullptr;
  platform::CallbackRegistration registration_;
  std::unique_ptr<platform::MessageEndpoint> endpoint_;
  double lastConnectAttempt_ = -1e9;  // unscaled seconds
  bool betAnimStarted_ = false;
};

}  // namespace coil
