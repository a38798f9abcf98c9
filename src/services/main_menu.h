#pragma once

#include "engine/world/component.h"

namespace coil {

class GameObject;

// The free-rewards panel's look while shown: its prompt, and the video button pulsing.
class MainMenu : public Component {
 public:
  GameObject* adPrompt = nullptr;
  GameObject* videoButton = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace coil
