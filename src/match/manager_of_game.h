#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vec.h"
#include "engine/world/component.h"
#include "platform/facebook_service.h"
#include "platform/social_pictures.h"
#include "platform/multiplayer.h"

namespace coil {

class Button;
class DiceController;
class GameObject;
class Image;
class PlayerMovement;
class Text;

// A seat's avatar controls.
struct PlayerUI {
  Button* avatarBg = nullptr;
  Image* border = nullptr;
  Image* avatar = nullptr;
  Text* playerName = nullptr;
};

// A seat's piece, re-roll price and avatar controls.
struct Reroll {
  PlayerMovement* player = nullptr;
  Button* reroll = nullptr;
  Text* gemsAmount = nullptr;
  Image* gemsIcon = nullptr;
  PlayerUI ui;
};

// The controller of one match: sets up the board and seats, runs the offline turn loop and
// ends the match with the ranking. app.Instance<ManagerOfGame>().
class ManagerOfGame : public Component {
 public:
  static constexpr int MAX_PLAYERS = 4;
  static constexpr int NO_PLAYER = -1;  // the results' side of a phone without a piece (a watcher)
  static constexpr float HUMAN_COUNTDOWN = 5;  // seconds
  static constexpr float BOT_WAIT_MIN = 0.3f;  // seconds
  static constexpr float BOT_WAIT_MAX = 4.7f;
  static constexpr int BOT_POWER_CHANCE = 16;  // in 100

  std::array<PlayerMovement*, MAX_PLAYERS> dicePlayers{};
  std::array<GameObject*, MAX_PLAYERS> playersDiceUI{};  // by seat
  std::vector<GameObject*> ladders, snakes, cobraSnakes;  // one per layout
  GameObject* powerupObject = nullptr;
  GameObject* loading = nullptr;
  bool isPlayerAuto = false;
  bool isSnakeDisable = false;
  bool isFourPlayer = false;
  bool isGameOver = false;
  bool isPowerupSelected = false;
  std::string selectedPower;
  bool isPowerupActivated = false;
  std::array<Color, MAX_PLAYERS> playerColors{};
  std::array<Reroll, MAX_PLAYERS> playersRerolls{};  // by seat
  std::vector<int> activePlayers;
  std::vector<int> playerRanking;
  std::vector<std::string> diceSprites = std::vector<std::string>(6);  // by face index
  bool isRolling = false;
  bool isBotRolling = false;
  std::vector<float> resizePos;
  int randomBoard = 0;

  // Power-ups.
  GameObject *powerSheild = nullptr, *powerCatapult = nullptr, *powerMagnet = nullptr, *powerFreeze = nullptr,
             *powerSwap = nullptr, *powerReroll = nullptr;
  std::array<GameObject*, 5> allPowerups{};  // by loadout id − 1
  std::array<Text*, 5> powerupCounts{};
  int shieldCount = 0, boostCount = 0, magnetCount = 0, freezeCount = 0, swapCount = 0;
  std::vector<int> addedPowerups;  // the loadout ids chosen for this match
  bool isShieldActive = false, isCatapultActive = false, isMagnetActive = false, isFreezePowerup = false,
       isSwapActive = false, isRerollActive = false;
  std::vector<PlayerMovement*> selectedPlayers;
  bool isEnemymover = false, isPlayerMover = false;
  PlayerMovement* playermovement = nullptr;  // the swap's target
  PlayerMovement* yourMovement = nullptr;    // the swap's chooser, online
  Vec3 enemyInitialPos, playerInitialPos;
  std::map<int, std::vector<std::string>> botPowerups;  // by seat

  std::vector<int> playersKicked;
  std::map<int, int> playersMapping;  // player index → seat, online
  std::vector<platform::Player> photonPlayers;  // online: the room's players by actor number, at match start
  // The seats waiting for (or showing) players' social pictures.
  std::unique_ptr<SocialPictureRequests> socialPictureContainers;
  double pausedAtTime = 0;            // seconds
  int turnsChanged = 0;               // online: "ChangeTurn" messages applied on this phone

  PlayerMovement* GetPlayer(int multiplayerId) const;
  int GetPerspectiveIndex(int playerId) const;
  DiceController* DiceAtSeat(int seat) const;
  void InitBoard();
  // The board set-up with the layout given: drawn here offline, by the master client online.
  void InitBoard(int layout);
  void GameOver(int _playerID, int currentPlayer, const std::string& message);
  void InitOfflineAvatars();

  // Power-ups: selection and targets (src/match/manager_of_game_powerups.cpp).
  void InitPowers();
  void SheildPowerup(bool ready);
  void CatapultPowerup(bool ready);
  void MangnetPowerup(bool ready);
  void FreezePowerup(bool ready);
  void SwapPowerup(bool ready);
  void ReRollPowerup();
  void DeactivatePowerup();
  void ActivatePowerup();
  void ChooseEnemyForPowerup();
  void ResetEnemyPowerup();
  void RefreshTargets();
  void FreezeOnPlay(PlayerMovement* piece);
  // A use of the loadout power-up `id`: its count to 0 and one off the stored total.
  void SpendPowerup(int id);
  // Putting power-ups in force: the player's activation, bots, and the online messages that
  // carry another phone's choice all go through these.
  void PutShieldInForce(PlayerMovement* piece);
  void PutCatapultInForce();
  void MarkMagnetTarget(DiceController& target);
  void MarkFreezeTarget(DiceController& target);
  void SwapWithTarget(DiceController& target, PlayerMovement* chooser);
  // Power-up effects inside a roll and a move (src/match/manager_of_game_effects.cpp).
  bool AnyPowerInForce() const;
  void CatapultRollRead();
  void ReleaseFreeze(DiceController& dice);
  void ShieldStoppedDescent(PlayerMovement& piece);
  void EndMovePowerups(PlayerMovement& piece);
  void SwapePlayers(PlayerMovement* swapePlayer, PlayerMovement* whosTurn);
  void MoveEnemySwap();
  void MovePlayerSwap();
  void SwapSlides();
  // The swap's end once both pieces have arrived.
  void EndSwapIfArrived();
  // A bot's turn start in a bot match: 16 chances in 100 to use one of its power-ups.
  void BotTurnPowerup(int seat);
  // The piece the local player moves: offline seat 0's.
  PlayerMovement* OwnPiece() const;
  // The player index on turn, who puts power-ups in force.
  int PlayerOnTurn() const;

  bool IsOfflineMatch() const;

  // Online (src/match/manager_of_game_online.cpp).
  // Hands the turn on: sends "ChangeTurn" with these values at the end of this frame, after
  // everything else the frame does.
  void ChangeTurn(int whosTurn, int lastTurn, Vec3 lastPos, int currentBoardIndex, int boardTurn);
  // The same at once, for a phone about to leave the room.
  void SendChangeTurn(int whosTurn, int lastTurn, Vec3 lastPos, int currentBoardIndex, int boardTurn);
  const platform::Player* GetPhotonPlayer(int actorNumber) const;
  // The first other player still in the room, by actor number.
  const platform::Player* GetPhotonPlayerOtherThanMine() const;
  // The local actor's piece online; null offline, outside a room and before the roster.
  PlayerMovement* LocalPiece() const;
  int LocalPlayerIndex() const;
  // Online: the players in the room now; offline the active players.
  int RoomPlayerCount() const;
  void SetupAndSwapPlayersUI(int i, int& j);
  // The seats by actor number, once the roster is known. Runs as soon as the roster arrives:
  // the first turn's messages may follow it within the same frame.
  void SeatPlayers();

  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  bool botMagnetPending_ = false;  // a bot's magnet target that has not moved yet
  bool seated_ = false;
  Routine StartRoutine();
  struct OfflineTurnStep {
    DiceController* dice = nullptr;  // on turn; null: nothing to do
    int turn = 0;
    bool countdown = false;   // the human's countdown starts
    bool roll = false;        // the human on auto-roll rolls
    bool otherRolls = false;  // another player's roll, or a bot's wait for it, begins
  };
  OfflineTurnStep NextOfflineTurnStep() const;
  void OfflineTurnLoop();
  void OnlineStart();
  Routine ChangeTurnAysnc(int whosTurn, int lastTurn, Vec3 lastPos, int currentBoardIndex, int boardTurn);
  Routine InitAvatar();
};

}  // namespace coil
