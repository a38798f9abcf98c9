#pragma once

#include "engine/world/component.h"

namespace coil {

class DiceController;
class GameObject;

// Links a panel's dice and avatar for the match controller.
class PlayerController : public Component {
 public:
  DiceController* playerDice = nullptr;
  GameObject* avatarObj = nullptr;
};

}  // namespace coil
