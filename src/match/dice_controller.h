#pragma once

#include <string>

#include "engine/world/component.h"
#include "rules/move_rules.h"

namespace coil {

class Animator;
class Button;
class GameObject;
class Image;
class PlayerMovement;
class ReRollController;
class Text;

// The dice of one panel: turns a roll into a face and a move count, and runs the turn countdown
// that fills the dice button and rolls by itself when it runs out.
class DiceController : public Component {
 public:
  static constexpr double FILL_SECONDS = 5;  // one full button

  Animator* diceAnim = nullptr;  // taken from the dice's own object
  Image* diceImage = nullptr;
  GameObject* diceButton = nullptr;
  bool isFreezeSelected = false, isMagneticSelected = false, isFreezeActivate = false, isMagneticActivate = false;
  GameObject* targetImg = nullptr;
  PlayerMovement* playerMovement = nullptr;
  ReRollController* rollController = nullptr;
  bool diceCounter = false;  // the countdown is running
  GameObject* leftPanel = nullptr;
  Text* rankText = nullptr;
  bool hasLeft = false;
  GameObject* connectingPanel = nullptr;
  RoutineHandle rollCoroutine;
  RoutineHandle diceCoroutine;
  int dicetemp = 0;  // online: face index chosen by the rolling phone

  // Online, a call that follows a throw (the walk, a bought re-roll) came while the dice still
  // tumbles here, as on a phone catching up on many calls in one frame: the rules take the face
  // now, before that call. Another's dice stops now too, as it had on the sender's phone: its
  // result stopping later would set the steps again under a walk already begun.
  void SettleRoll();
  // What the rules made of the face read at the last throw of this dice.
  const RollSteps& RolledSteps() const { return roll_; }

  void RollDiceButton();
  void RollDice(const std::string& dice = {});
  void DiceResult(int isPlayer);
  void StartDiceCountdown(float waitTime);
  Routine CountdownPlayerTurn(float waitTime);
  void GameFinished(int rank);
  void LeaveGame();
  void ShowConnectingPanel(bool show);
  // Power-up targets: this seat chosen by the one selected (src/match/dice_controller_targets.cpp).
  void MagnentPowerup();
  void FreezePowerup();
  void SwapPowerup();
  // The seat's avatar tap: whichever of the three is selected.
  void TargetTapped();
  // The seat's target marks, written only by these. Selected as the target of the magnet
  // (`magnet`) or of the freeze; neither.
  void SelectAsTarget(bool magnet);
  void ClearSelection();
  // The player's activation: the selected magnet or freeze on this seat comes in force.
  void MagnetSelectionInForce();
  void FreezeSelectionInForce();
  // Another phone's magnet or freeze on this seat, in force from its message on.
  void MagnetInForce();
  void FreezeInForce();
  void FreezeReleased();
  void MagnetEnded();
  // A bot's own seat while its magnet is pending, so it is no one's target.
  void MarkMagnetChooser();

  void SetDiceButtonInteractable(bool interactable);

 protected:
  void Awake() override;

 private:
  bool IsHumanPiece() const;
  // The dice result by concern.
  // True when the roll opened the re-roll window.
  bool OpenRerollWindow(int isPlayer);
  void ReadRoll(int face);
  void ShowFace();
  void ApplyRoll();
  void StartMove(bool window);
  Image* ButtonImage() const;
  int face_ = 0;    // the face read, shown when the dice stops
  bool tumbling_ = false;  // thrown, its face not read yet
  bool resultDue_ = false;  // thrown, not stopped yet
  RollSteps roll_;  // the rules' steps of that face
};

}  // namespace coil
