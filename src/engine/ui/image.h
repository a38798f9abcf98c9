#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace coil {

// A picture filling the object's rectangle; `fillAmount` shows part of it.
class Image : public Graphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial };
  std::string sprite;  // asset id; empty draws a plain rectangle of `color`
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0..1, used when fillMethod is not None
  bool preserveAspect = false;
};

}  // namespace coil
