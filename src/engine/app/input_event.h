#pragma once

#include <string>

#include "engine/core/vec.h"

namespace coil {

// What the platform tells the game, handled at the start of the next frame.
struct InputEvent {
  enum class Kind {
    Tap,        // at `point`, in scene units: the topmost interactable button there is pressed
    TapObject,  // the button on the active object named `target`, as a finger on it would
    Type,       // replaces the text of the input field on the object named `target`
    Pause,      // the app goes to the background
    Resume,     // the app comes back
    Quit,       // the app is closing
  };
  Kind kind = Kind::Tap;
  Vec2 point;
  std::string target;
  std::string text;
};

}  // namespace coil
