#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/world/component.h"

namespace coil {

class Button;
class GameObject;
class Image;
class MenuManager;
class Text;

// One seat of the lobby.
struct PlayerUI {
  GameObject* go = nullptr;
  Image* border = nullptr;
  Image* avatar = nullptr;
  Text* name = nullptr;
  int actorNum = 0;
};

// The lobby of "MainMenu": the seats filling up, the time searched, the players joined, the
// stop button, and the search for a room. app.Instance<Launcher>().
class Launcher : public Component {
 public:
  static constexpr int SEATS = 4;

  Text* timerText = nullptr;
  Text* roomNameText = nullptr;
  GameObject* timerPanel = nullptr;  // the lobby card: shown while matchmaking
  Button* stopMatchmakingButton = nullptr;
  std::vector<Button*> multiplayerButtons;
  std::vector<Button*> offlineButtons;
  MenuManager* menuManager = nullptr;
  std::array<PlayerUI, SEATS> playersUI{};
  Text* playersJoined = nullptr;
  Button* shareButton = nullptr;
  Button* startButton = nullptr;
  GameObject* privateHeader = nullptr;
  Text* joinRoomError = nullptr;  // the private popup's error line

  int nrOfPlayers = 0;
  double timeElapsed = 0;  // seconds
  bool isMatchmaking = false;
  bool sendingInvite = false;
  int mapID = 0;
  int betAmount = 0;

  // "Time Elasped: MM:SS" of whole seconds, truncated.
  static std::string FormatTime(double seconds);
  static std::string PlayersJoinedText(int joined, int maxPlayers);

  void JoinRoom(int _mapID, int _betAmount);
  void CreatePrivateMatch(int _mapID, int _betAmount);
  // A bot shown in seat playerCount - 1, as a joining player would be.
  void AddBot(int playerCount, int maxPlayers, int avatarId, const std::string& name);
  void StopMatchmacking();
  void ToggleMatchmacking(bool isEnabled);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetButtons(const std::vector<Button*>& buttons, bool interactable);
};

}  // namespace coil
