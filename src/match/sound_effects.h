#pragma once

namespace coil {

// The sound effects by the index the sound manager plays them by; the clips are "sfx/<index>".
enum class Sfx : int {
  DICE_ROLL = 0,
  BUTTON = 1,
  MOVE_END = 2,
  BET = 3,
  LADDER = 4,
  PLAYER_LEFT = 5,
  RESULTS = 6,
  SNAKE = 7,
  SHIELD = 8,
  MAGNET_PULL = 9,
  CATAPULT = 10,
  SWAP = 11,
  FREEZE = 12,
  COBRA = 13,
  RATTLESNAKE = 14,
};
inline constexpr int SFX_COUNT = 15;

}  // namespace coil
