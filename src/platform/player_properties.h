#pragma once

#include <string>
#include <string_view>

#include "platform/multiplayer.h"

namespace coil {

// The player custom properties every phone sets on entering a room.
inline constexpr const char* AVATAR_ID_KEY = "avatar_id";
inline constexpr const char* PLAYER_NAME_KEY = "player_name";
inline constexpr const char* FB_ID_KEY = "fb_id";
// Set once the player has seen the room's board and stake and agreed to play for it; a room
// starts only when every player in it has.
inline constexpr const char* READY_KEY = "ready";

// A property as a whole number: an integer, or a text that is one; `fallback` otherwise.
int IntProperty(const platform::Properties& properties, std::string_view key, int fallback);
// A property as text: a text as it is, an integer in decimal, "" otherwise.
std::string TextProperty(const platform::Properties& properties, std::string_view key);
bool HasProperty(const platform::Properties& properties, std::string_view key);
// The avatar index a player shows: "avatar_id" when it names one of `avatarCount`, else 0.
int AvatarIndexOf(const platform::Player& player, int avatarCount);

}  // namespace coil
