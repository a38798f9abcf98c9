#pragma once

#include <string_view>

namespace coil {

class GameObject;

// Names of the power-ups as the match stores and shows them. The loadout id is what the menu
// keeps in `addedPowerups` (1 shield, 2 magnet, 3 catapult, 4 swap, 5 freeze).
namespace powerup {

inline constexpr int SHIELD_ID = 1;
inline constexpr int MAGNET_ID = 2;
inline constexpr int CATAPULT_ID = 3;
inline constexpr int SWAP_ID = 4;
inline constexpr int FREEZE_ID = 5;
inline constexpr int LOADOUT_SIZE = 5;

// Selection names; "Sheild" is the stored spelling.
inline constexpr std::string_view SHIELD = "Sheild";
inline constexpr std::string_view MAGNET = "Magnet";
inline constexpr std::string_view CATAPULT = "Catapult";
inline constexpr std::string_view SWAP = "Swap";
inline constexpr std::string_view FREEZE = "Freeze";
inline constexpr std::string_view NONE = "NONE";

// Bots' list names.
inline constexpr std::string_view BOT_SHIELD = "shield";
inline constexpr std::string_view BOT_BOOST = "boost";
inline constexpr std::string_view BOT_MAGNET = "magnet";

// Button looks (animator triggers) and avatar offers.
inline constexpr const char* ACTIVATE = "Activate";
inline constexpr const char* DISABLE = "Disable";
inline constexpr const char* POP = "Pop";
inline constexpr const char* UNPOP = "UnPop";

// Fires an animator trigger on a button object, if it has an animator.
void Fire(GameObject* button, const char* trigger);

}  // namespace powerup
}  // namespace coil
