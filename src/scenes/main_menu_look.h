#pragma once

#include "engine/core/vec.h"

// Sizes and colours the menu's panels share, in scene units.
namespace coil::menu_look {

inline constexpr Vec2 SCREEN{5.4f, 9.6f};
inline constexpr Vec2 HOME_BUTTON{3.4f, 0.8f};
inline constexpr Vec2 ROW{4.4f, 0.8f};  // one row of a popup's choices
inline constexpr Color GOLD = Color::Hex(0xffcf3f);
inline constexpr Color TEXT_DARK = Color::Hex(0x1d2a3a);
inline constexpr Color ERROR_RED = Color::Hex(0xd63a3a);

}  // namespace coil::menu_look
