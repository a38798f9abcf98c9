#pragma once

#include "engine/world/component.h"

namespace coil {

class GameObject;
class Text;

// A coin that flies to `targetPoint` after `startWait` seconds. Its speed is a distance per
// frame that grows by the frame's duration each frame, so the flight looks the same at any
// frame rate only roughly; it lands within 0.1 units of the target.
class CoinAnimation : public Component {
 public:
  GameObject* targetPoint = nullptr;
  bool isOnMove = false;
  double startWait = 0;   // seconds
  float coinSpeed = 0.1f;  // scene units per frame at the start

 protected:
  void Start() override;
  void Update() override;
  bool IsAnimating() const override { return isOnMove; }
};

// The coin total, shown once when it starts.
class MoneyManager : public Component {
 public:
  Text* totalCoins = nullptr;

 protected:
  void Start() override;
};

// A spinner: turns its picture by one degree a frame.
class Rotate : public Component {
 protected:
  void Update() override;
  bool IsAnimating() const override { return true; }
};

// Hides its object `seconds` after each showing.
class DisableMe : public Component {
 public:
  double seconds = 2;
  double startTime = 0;  // engine time of the last showing

 protected:
  void OnEnable() override;
  void Update() override;
  bool IsAnimating() const override { return true; }
};

}  // namespace coil
