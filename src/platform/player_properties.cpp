/*
 * Reads custom properties leniently: a value may arrive as an integer or as text, and a missing or
 * unusable one becomes a default instead of an error.
 */
#include "platform/player_properties.h"

#include <charconv>

namespace coil {

int IntProperty(const platform::Properties& properties, std::string_view key, int fallback) {
  auto found = properties.find(key);
  if (found == properties.end()) return fallback;
  if (const auto* number = std::get_if<int32_t>(&found->second)) return *number;
  if (const auto* text = std::get_if<std::string>(&found->second)) {
    int value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Parsing must consume the whole text: "12" gives 12, while "12a" stops early and
    // "99999999999" overflows an int, so both end in the fallback.
    if (error == std::errc{} && end == text->data() + text->size() && !text->empty()) return value;
  }
  return fallback;
}

std::string TextProperty(const platform::Properties& properties, std::string_view key) {
  auto found = properties.find(key);
  if (found == properties.end()) return {};
  if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
  if (const auto* number = std::get_if<int32_t>(&found->second)) return std::to_string(*number);
  return {};
}

bool HasProperty(const platform::Properties& properties, std::string_view key) {
  return properties.find(key) != properties.end();
}

int AvatarIndexOf(const platform::Player& player, int avatarCount) {
  int index = IntProperty(player.customProperties, AVATAR_ID_KEY, 0);
  // With 8 avatars, 7 stays 7, while 8 or -1 becomes 0.
  return index >= 0 && index < avatarCount ? index : 0;
}

}  // namespace coil
