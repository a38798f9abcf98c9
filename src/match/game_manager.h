#pragma once

#include <string>
#include <vector>

#include "match/data_transfer_info.h"
#include "engine/world/component.h"

namespace coil {

class ManagerOfGame;
class MenuManager;

// The persistent manager: made with "MainMenu" at start-up, kept across scene loads (a later
// copy destroys itself), holds the match setup record, prepares the first offline turn and
// takes the player home. app.Instance<GameManager>().
class GameManager : public Component {
 public:
  static constexpr int MENU_SCENE = 0;
  static constexpr int MATCH_SCENE = 1;

  int whosTurn = 0;
  coil::MenuManager* MenuManager = nullptr;
  bool SearchHomeMenu = false;
  bool RerollTimerFinished = false;
  bool PlayersInitialized = false;
  coil::DataTransferInfo DataTransferInfo;
  bool Initialized = false;
  bool IsYourTurn = false;
  coil::ManagerOfGame* ManagerOfGame = nullptr;
  std::vector<std::string> avatars;  // sprite ids by avatar index
  bool done = false;

  void DisablePlayer(int seat);
  void GoHome();
  // Online roster and turn order; online play arrives in its own work.
  std::vector<int> SetPlayersId();
  int GetNextTurn();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void FindHomeMenu();
  void FirstOfflineUpdate();
  bool duplicate_ = false;
};

}  // namespace coil
