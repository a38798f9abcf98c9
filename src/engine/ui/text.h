#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace coil {

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 0.3f;  // scene units: the height of a line
  Align align = Align::Center;
  bool bold = false;
};

}  // namespace coil
