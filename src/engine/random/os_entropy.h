#pragma once

#include <cstdint>

namespace coil {

// A seed from the operating system's entropy (getrandom), so that every run of the game plays
// its own dice, waits and layouts. Replays and the headless tools pass a fixed seed instead.
std::uint64_t OsEntropySeed();

}  // namespace coil
