#pragma once

#include "engine/world/component.h"

namespace coil {

class GameObject;

// The menu scene's controller, for now only the way home: the start screen. Lives as long as
// "MainMenu". app.Instance<MenuManager>().
class MenuManager : public Component {
 public:
  GameObject* startScreen = nullptr;

  // Shows the start screen.
  void Home_Btn();

 protected:
  void Awake() override;
};

}  // namespace coil
