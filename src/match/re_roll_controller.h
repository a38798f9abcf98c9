#pragma once

#include "engine/world/component.h"

namespace coil {

class Button;
class DiceController;
class GameObject;
class Image;
class ManagerOfGame;
class PlayerMovement;
class Text;

// The human's window after a roll in which a re-roll can be bought; the move starts when the
// window ends.
class ReRollController : public Component {
 public:
  static constexpr float REROLL_TIME = 2.0f;  // seconds

  ManagerOfGame* gameManager = nullptr;
  PlayerMovement* playerController = nullptr;
  DiceController* diceController = nullptr;
  Button* rollButton = nullptr;
  GameObject* backgroundImg = nullptr;
  Image* timerImage = nullptr;
  Text* gemsCount = nullptr;
  int gemIncrementer = 1;  // gems the next re-roll costs; doubles with each purchase
  bool pressed = false;
  bool canStart = false;

  Routine ReRollCountActivated();
  // The re-roll button: buys a roll of this seat's dice again at the price shown.
  void ReRollDice();
  // Online, the player's phone: the steps the rules made of the face showing go to every phone
  // ("RerollTimerFinished"), which then moves the piece.
  void ReportMove();

 protected:
  void Start() override;

 private:
  void CloseWindow();
};

}  // namespace coil
