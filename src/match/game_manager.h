#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/world/component.h"
#include "match/data_transfer_info.h"
#include "match/player_profile.h"
#include "platform/multiplayer.h"

namespace coil {

class ManagerOfGame;
class MenuManager;

// The persistent manager: made with "MainMenu" at start-up, kept across scene loads (a later
// copy destroys itself), holds the match setup record, prepares the first offline turn and
// takes the player home. Online it assigns the roster, begins the local player's turns and
// handles departures and a lost connection. app.Instance<GameManager>().
class GameManager : public Component, public platform::MultiplayerCallbacks {
 public:
  static constexpr int MENU_SCENE = 0;
  static constexpr int MATCH_SCENE = 1;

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

  // The local player's profile, cached by the store's keys.
  PlayerProfile& Profile() { return *profile_; }
  int AvatarId() { return profile_->AvatarId(); }
  void SetAvatarId(int value) { profile_->SetAvatarId(value); }
  std::string SocialName() { return profile_->SocialName(); }
  void SetSocialName(const std::string& value) { profile_->SetSocialName(value); }
  std::string GuestName() { return profile_->GuestName(); }
  void SetGuestName(const std::string& value) { profile_->SetGuestName(value); }
  std::string FacebookID() { return profile_->FacebookID(); }
  void SetFacebookID(const std::string& value) { profile_->SetFacebookID(value); }
  bool WelcomeReward() { return profile_->WelcomeReward(); }
  void SetWelcomeReward(bool value) { profile_->SetWelcomeReward(value); }
  std::string PlayerName() { return profile_->PlayerName(); }
  void SetupGuestProfile() { profile_->SetupGuestProfile(); }
  void GenerateGuestProfile() { profile_->GenerateGuestProfile(); }

  void DisablePlayer(int seat);
  // An offline match scene has just been built (from the menu or by Restart): its first turn is
  // the human's, and the seats are set up again for its new pieces.
  void PrepareOfflineMatch();
  void GoHome();
  // Online roster and turn order (src/match/game_manager_online.cpp).
  void Init();
  std::vector<int> SetPlayersId();
  // The next player index still in play after `from`.
  int GetNextTurn(int from);

  // The multiplayer service's reports.
  void OnDisconnected(platform::DisconnectCause cause) override;
  void OnPlayerLeftRoom(const platform::Player& otherPlayer) override;
  // The player of `actorNumber` left this match's room.
  bool HasDeparted(int actorNumber) const { return departed_.contains(actorNumber); }
  // Why the last online match ended early, for the menu to tell the player; "" when it did not.
  std::string lastExitMessage;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  // Offline it only waits: for the service to listen to, the menu, a match to set up.
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 private:
  void FindHomeMenu();
  void FirstOfflineUpdate();
  void OnlineUpdate();
  void ListenToService();
  platform::CallbackRegistration registration_;
  bool listening_ = false;
  std::set<int> departed_;  // actors whose departure this match has handled
  bool duplicate_ = false;
  std::unique_ptr<PlayerProfile> profile_;
};

}  // namespace coil
