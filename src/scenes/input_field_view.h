#pragma once

#include <string>

#include "engine/world/component.h"

namespace coil {

class InputField;
class Text;

// Shows what an input field holds in a Text, or a faint hint while it is empty.
class InputFieldView : public Component {
 public:
  InputField* field = nullptr;
  Text* label = nullptr;
  std::string placeholder;

 protected:
  void Update() override;
};

}  // namespace coil
