/*
 * Converts the engine's float colours to SDL's bytes, clamping each channel to 0 to 1 and
 * rounding, so 0.5 becomes 128.
 */
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/vec.h"

namespace coil {

inline Uint8 ColorByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); }
inline SDL_Color ToSdl(Color c) { return {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)}; }
inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace coil
