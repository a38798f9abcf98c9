#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/world/component.h"
#include "online/menu_hooks.h"
#include "platform/facebook_service.h"
#include "platform/social_pictures.h"

namespace coil {

class Button;
class GameObject;
class Image;
class Launcher;
class LayoutGroup;
class Private;
class Text;

// The controller of "MainMenu": the home screen (picture, name, coins, gems), the guest button,
// the play popup of each mode with its board, player-count and bet choice, the bet
// presentation, and the start of every kind of match. Lives as long as the menu scene;
// app.Instance<MenuManager>().
class MenuManager : public Component, public LobbyMenu {
 public:
  static constexpr double EXIT_MESSAGE_SECONDS = 4;
  static constexpr int MAX_PLAYERS = 4;
  static constexpr int BOARD_COUNT = LobbyMenu::BOARD_COUNT;
  static constexpr double BET_SHOW_SECONDS = 2;    // the stakes beside the seats
  static constexpr double POT_SHOW_SECONDS = 1.5;  // the pot, before the match loads
  static constexpr float BET_SEAT_SPACING = 1.3f;  // scene units between the presentation's seats

  // Screens and popups (scene objects).
  GameObject* menuHome = nullptr;
  GameObject* popSettings = nullptr;
  GameObject* popPlay = nullptr;
  GameObject* loginPanel = nullptr;  // shown while there is no profile; its guest button leads home
  Text* titleText = nullptr;
  Button* startButton = nullptr;
  Launcher* launcher = nullptr;
  Private* privatePanel = nullptr;
  GameObject* playPopupPlayers = nullptr;  // the player-count row, offline only
  LayoutGroup* playPopupLayout = nullptr;
  std::array<Button*, 3> offlinePlayerCounts{};  // 2, 3, 4 players
  std::array<Button*, 3> privateOfflinePlayerCounts{};
  std::array<Button*, BOARD_COUNT> boardModes{};  // by Boards value
  std::array<Button*, BOARD_COUNT> privateBoardModes{};
  Button* privateStartButton = nullptr;  // the private panel's start, gated like startButton
  std::string selectedSprite, currentCountSprite;
  std::string selectedBoardSprite, currentBoardSprite;
  Image* avatarImg = nullptr;
  Text* playerName = nullptr;
  Text* totalCoin_Txt = nullptr;
  Text* totalGem_Txt = nullptr;
  Button* GuestBtn = nullptr;

  // The match being set up.
  int selectedBoard = 0;
  bool isOffline = false;
  bool isPrivate = false;
  bool isBotMatch = false;
  std::vector<std::string> botNames;
  std::vector<int> botAvatars;

  // Bets.
  int currentBet = 0;
  int firstPrizeBet = 0;
  Text* currentBet_Txt = nullptr;
  Text* firstPrizeBet_Txt = nullptr;
  Text* privateCurrentBet_Txt = nullptr;
  Text* privateFirstPrizeBet_Txt = nullptr;

  // The bet presentation.
  GameObject* betPanel = nullptr;
  Text* betTotal_txt = nullptr;
  std::array<Text*, MAX_PLAYERS> betSeat_txt{};  // bet1_txt .. bet4_txt
  std::array<GameObject*, MAX_PLAYERS> totalPlayres{};
  Text* modeName_txt = nullptr;
  std::array<Image*, MAX_PLAYERS> playerAvatars{};
  std::array<Text*, MAX_PLAYERS> playerNames{};
  std::array<GameObject*, BOARD_COUNT> boardIcons{};  // classicIcon, cobraIcon, rattleIcon, rainforestIcon
  // The home screen's and the bet panel's seats waiting for (or showing) social pictures.
  std::unique_ptr<SocialPictureRequests> socialPictureContainers;

  // Buttons.
  void Settings_Btn();
  void OfflineMode_Btn();
  void TwoPlayerMode_Btn();
  void FourPlayerMode_Btn();
  void PrivateMode_Btn();
  void SelectedBoardMode(int boardID);
  void SelectedPrivateBoardMode(int boardID);
  void PlayersCount_Btn(int player);
  void PrivatePlayersCount_Btn(int player);
  void StartGame();
  void AddBetCoin();
  void SubBetCoin();
  void PrivateAddBetCoin();
  void PrivateSubBetCoin();
  void PlayGuest_Btn();
  // The guest button: PlayGuest_Btn, then the analytics event "session:guest".
  void OnGuestButton();

  // From other parts of the game.
  void Home_Btn();
  void SetupGuestAccount() override;
  // Matchmaking found nobody: the lobby's seats fill with bots and a bot match starts.
  void StartBotsMatch() override;
  // Stops a staged bot match that has not started yet (the player stopped the search).
  void CancelBotMatch() override;
  bool botMatchStaged() const { return static_cast<bool>(botGame_); }
  // The online room is full or its host started: this phone's presentation, run on the
  // lobby's object; the room's master then loads the match for everyone.
  Routine BetAnimMultiplayer() override;
  void ShowRoomBoard(int board) override { selectedBoard = board; }
  void ShowRoomBet(int bet) override { currentBet = bet; }
  void SetBetIcon();
  // The share sheet with the game's invitation and the store link.
  void InvitePlayers();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  enum class Panel { Play, Private };
  // The day's reward, once the internet clock has answered (RewardManager on this object).
  void OfferReward();
  SocialPictureRequests& SocialPictures();
  void OpenMode(bool offline, bool priv, int players, const char* title);
  void ChooseBoard(int boardID, Panel panel);
  void ChoosePlayers(int player, Panel panel);
  void ResetBet(Panel panel);
  void ShowBet(Panel panel);
  void StepBet(bool up, Panel panel);
  void ClearBots();
  void ShowSeats(int n);
  void ShowStakes(bool inPot, int n);
  // While logged in socially: the player's own picture on the home screen and bet seat 0.
  void RequestOwnPicture();
  Routine BetAnim();
  Routine StartBotGame();
  void HandOver(bool offline, std::vector<std::string> avatars);

  RoutineHandle botGame_;
  RoutineHandle betAnim_;
};

}  // namespace coil
