#pragma once

#include "engine/world/component.h"

namespace coil {

class Animator;
class SpriteRenderer;

// One cobra of the Cobra board. Its square sends a piece that ends a move there back to
// square 1, and when the cobras attack it strikes the nearest piece within two squares.
class CobraController : public Component {
 public:
  int currentIndex = 0;          // square number the cobra lies on
  bool alreadyInverted = false;  // the picture at rest is mirrored
  Animator* cobraAnim = nullptr;           // taken when created
  SpriteRenderer* cobraSprite = nullptr;  // the first child's picture, taken at start
  bool foundPlayer = false;               // the last strike found a piece

  // Strike triggers: "Cobra1" one square away, "Cobra2" two.
  static constexpr const char* STRIKE_TRIGGER = "Cobra";

  void ActivateCobra();
  // Faces the picture: `left` exclusive-or the rest mirroring.
  void InvertTheCobra(bool left);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void SetMirrored(bool mirrored);
  void Strike(int distance);
};

}  // namespace coil
