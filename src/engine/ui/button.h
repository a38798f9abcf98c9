#pragma once

#include "engine/core/signal.h"
#include "engine/core/vec.h"
#include "engine/world/component.h"

namespace coil {

class Image;

// A tappable control. Its image on the same object shows the state colour.
class Button : public Component {
 public:
  bool interactable = true;
  Color normalColor = Color::White();
  Color pressedColor = Color::Hex(0xc8c8c8);
  Color disabledColor = Color::Hex(0xc8c8c8, 0.5f);
  Signal<> onClick;

  // What a finger does: nothing unless the button is active, enabled and interactable.
  void Press();
  // The colour the button's image is drawn with now: `disabledColor` when not interactable.
  Color StateColor() const { return interactable ? normalColor : disabledColor; }
};

}  // namespace coil
