#pragma once

#include <string>

#include "engine/world/component.h"
#include "match/private_room.h"

namespace coil {

class Button;
class GameObject;
class InputField;
class Text;

// The private-room panel of the menu: create or join, the code, the coins check. Sits on the
// object of `privatePopup`, so each showing starts on a clear join tab.
class Private : public Component {
 public:
  GameObject* privatePopup = nullptr;
  GameObject* powerupPopup = nullptr;
  Button* joinRoomButton = nullptr;
  Button* createRoomButton = nullptr;
  Button* joinNextButton = nullptr;
  Button* watchButton = nullptr;  // beside Next: follow the room's match without playing
  Button* createNextButton = nullptr;
  GameObject* joinRoomPanel = nullptr;
  GameObject* createRoomPanel = nullptr;
  GameObject* setupPanel = nullptr;  // the creator's board, players and bet, after Next
  InputField* joinRoomName = nullptr;
  InputField* createRoomName = nullptr;
  Text* joinRoomError = nullptr;
  GameObject* shopButton = nullptr;

  // Shows the popup on the join tab; hides it and the power-up popup.
  void Open();
  void Close();

  void OnJoinRoomButtonPress();
  void OnCreateRoomButtonPress();
  void OnJoinNextButtonPress();
  // Watches the match of the code typed: no coins needed, since nothing is staked.
  void OnWatchButtonPress();
  void OnCreateNextButtonPress();
  // "Minimum N coins required to join this private game", with the way to the shop.
  void ShowCoinsError(int requiredCoins);

 protected:
  void OnEnable() override;
};

}  // namespace coil
