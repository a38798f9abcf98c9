#pragma once

#include <string>

#include "engine/core/signal.h"
#include "engine/world/component.h"

namespace coil {

// A one-line text entry. The text it shows lives in a Text on the same or a child object.
class InputField : public Component {
 public:
  enum class ContentType { Standard, IntegerNumber, Alphanumeric };
  std::string text;
  int characterLimit = 0;  // 0: no limit
  ContentType contentType = ContentType::Standard;
  bool interactable = true;
  Signal<const std::string&> onValueChanged;
  Signal<const std::string&> onEndEdit;

  // Typing: keeps only what the content type and limit allow, then tells the listeners.
  void SetTextFromUser(const std::string& typed);
};

}  // namespace coil
