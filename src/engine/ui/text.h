#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
  // Longer texts are drawn cut to this many characters with "…" (0: never); for names from
  // elsewhere, which could otherwise shrink to nothing or run past their panel.
  std::size_t maxCharacters = 0;
};

// `text` cut to `maxCharacters` characters (code points of its UTF-8), the last one "…";
// as it is when it fits or `maxCharacters` is 0.
std::string Ellipsize(std::string_view text, std::size_t maxCharacters);

}  // namespace coil
