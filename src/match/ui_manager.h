#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec.h"
#include "engine/world/component.h"
#include "platform/multiplayer.h"

namespace coil {

class Button;
class GameObject;
class Image;
class LayoutGroup;
class Text;

// One row of the results screen; index = rank − 1.
struct RankBox {
  GameObject* go = nullptr;  // hidden until filled
  Text* name = nullptr;
  Text* reward = nullptr;  // the prize in coins
  Text* rank = nullptr;    // "1st", "2nd", ...
  Image* avatar = nullptr;
  Image* border = nullptr;  // tinted with the player's colour
};

// The match scene's screen layer outside the board: the results screen and the crediting of
// the local player's prize, the coin and gem totals, the settings pop-up with the music and
// vibration toggles, the leave confirmation, and the ways out of the match.
// app.Instance<UIManager>().
class UIManager : public Component, public platform::MultiplayerCallbacks {
 public:
  static constexpr int MAX_PLAYERS = 4;
  static constexpr const char* VIBRATE_KEY = "Vibrate";  // 1 = on (the default)
  static constexpr const char* DISCONNECTED = "DISCONNECTED!";
  static constexpr const char* LEFT = "LEFT";
  static constexpr const char* WATCHED_OVER = "Match over";  // the results' title for a watcher

  GameObject* gameover_Panel = nullptr;
  Text* headerText = nullptr;
  GameObject* setting_Pop = nullptr;
  GameObject* askLeavePanel = nullptr;
  Text* leaveQuestion = nullptr;  // says what leaving costs
  // Restart asks first when it takes the stake again.
  GameObject* restartPopup = nullptr;
  Text* restartQuestion = nullptr;
  Button* restartYesButton = nullptr;
  std::array<std::string, MAX_PLAYERS> players;  // avatar sprite ids by player index
  std::array<Color, MAX_PLAYERS> playersColors{};
  std::vector<RankBox> rankBoxes;
  Text* totalCoins_txt = nullptr;
  Text* totalGems_txt = nullptr;
  Text* resultsCoins_txt = nullptr;  // the coin total on the results screen, after the prize
  std::string toggleOn, toggleOff;  // sprite ids
  Image* vibrateToggle = nullptr;
  Image* soundToggle = nullptr;
  std::array<std::string, MAX_PLAYERS> playerNames;  // "You" for the local player
  LayoutGroup* gameOverLayout = nullptr;
  // Shown while this phone only watches the room's match.
  GameObject* watchingBanner = nullptr;
  Button* restartButton = nullptr;
  bool isMuted = false;

  // Online: leave the room (the service then calls OnLeftRoom); false when the phone is not in
  // a room. Set when the phone has a multiplayer service.
  std::function<bool()> leaveRoom;

  // Opens the results screen from the side of player index `currentPlayer`, whose prize is
  // credited. `message`: "" normally, "LEFT" when everyone else left, "DISCONNECTED!" when this
  // phone was removed from the room (then no rows and no prize).
  void GameOver_UI(int currentPlayer, const std::string& message);
  // The prize credited by the results screen, 0 before it opens.
  int creditedPrize() const { return creditedPrize_; }
  bool resultsShown() const { return resultsShown_; }

  // Buttons.
  void Settings_Button();
  void CloseSettings();
  void AskLeave();
  void DontLeave();
  void Close_Button();
  void GoHome_Button();
  void Restart_Button();
  // The restart popup's answers.
  void ConfirmRestart();
  void CancelRestart();
  void Sound_Btn();
  void Vibrate_btn();
  // The multiplayer service's callback once this phone has left the room.
  void OnLeftRoom() override;

  // Refreshes the coin and gem texts (after a purchase or the prize).
  void RefreshTotals();
  // The music toggle follows the music source's mute state.
  void SyncMusicToggle(bool musicMuted);

 protected:
  void Awake() override;

 private:
  bool IsOffline() const;
  void SetPaused(bool paused);
  void FillRows(int currentPlayer, const std::string& message);
  // The results title from the local player's side: "You won!", "You came 2nd", ...
  static std::string PlacingHeader(int rank);
  void LeaveToMenu();
  void RestartMatch();
  // The stake this phone has in the match running: nothing once its result is in.
  int StakeAtRisk() const;

  void LeaveOnlineMatch();
  platform::CallbackRegistration registration_;
  bool resultsShown_ = false;
  bool endReported_ = false;  // "game_ended" once per match
  int creditedPrize_ = 0;
};

}  // namespace coil
