#pragma once

#include "engine/world/component.h"

namespace coil {

class GameObject;
class Transform;

// The first-run hint: an arrow that bobs up and down until the tutorial menu has been shown
// once; from then on ("IsFirstTime" = "NO") the hint never shows again.
class Tutorial : public Component {
 public:
  static constexpr const char* FIRST_TIME_KEY = "IsFirstTime";

  float _speed = 1;     // interface units per second; the sign is the direction
  float _distance = 0.3f;  // the height of the bob
  GameObject* tutorialMenu = nullptr;
  GameObject* visualBlocker = nullptr;
  GameObject* tutorialPrompt = nullptr;

  float position() const { return position_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  bool Seen() const;
  Transform* _rectTransform = nullptr;
  float _initialPosition = 0;
  float position_ = 0;
};

}  // namespace coil
