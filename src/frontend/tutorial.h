#pragma once

#include "engine/world/component.h"

namespace coil {

class GameObject;
class Transform;

// The first-run hint: an arrow that bobs up and down until the tutorial menu has been shown
// once; from then on ("IsFirstTime" = "NO") the hint never shows again. The arrow bobs for
// BOB_SECONDS after each showing and then rests, so a home screen left alone costs nothing.
class Tutorial : public Component {
 public:
  static constexpr const char* FIRST_TIME_KEY = "IsFirstTime";
  static constexpr double BOB_SECONDS = 6;

  float _speed = 1;     // interface units per second; the sign is the direction
  float _distance = 0.3f;  // the height of the bob
  GameObject* tutorialMenu = nullptr;
  GameObject* visualBlocker = nullptr;
  GameObject* tutorialPrompt = nullptr;

  float position() const { return position_; }
  // The tutorial menu was opened: the hint goes for good. The menu's own button calls it, so
  // the hint goes even when the arrow is not updating then.
  void Dismiss();

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;
  bool IsAnimating() const override;

 private:
  bool Seen() const;
  Transform* _rectTransform = nullptr;
  float _initialPosition = 0;
  float position_ = 0;
  double bobUntil_ = 0;  // scaled seconds since start
};

}  // namespace coil
