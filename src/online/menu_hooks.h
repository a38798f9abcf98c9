#pragma once

#include "engine/routine/routine.h"

namespace coil {

// What the lobby and the login screen ask of the main menu. The menu sits above them, so they
// hold it by these faces and the menu implements them.
class LobbyMenu {
 public:
  static constexpr int BOARD_COUNT = 4;  // board numbers 0..3

  virtual void SetupGuestAccount() = 0;
  // Matchmaking found nobody: the lobby's seats fill with bots and a bot match starts.
  virtual void StartBotsMatch() = 0;
  // Stops a staged bot match that has not started yet (the player stopped the search).
  virtual void CancelBotMatch() = 0;
  // The online room is full or its host started: this phone's presentation, run on the
  // lobby's object.
  virtual Routine BetAnimMultiplayer() = 0;
  // The joined room's board (a valid board number) and bet, as the menu shows them.
  virtual void ShowRoomBoard(int board) = 0;
  virtual void ShowRoomBet(int bet) = 0;

 protected:
  ~LobbyMenu() = default;
};

// The day's reward, offered once the player's social picture is shown.
class RewardOffer {
 public:
  virtual void OfferRewardNow() = 0;

 protected:
  ~RewardOffer() = default;
};

}  // namespace coil
