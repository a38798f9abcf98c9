#pragma once

// The randomness of a room: a seed from the operating system, its SHA-256 commitment, and the
// rule that turns the seed into each draw's values. The server draws by this rule and a
// recorded match is checked by it (`coilrush-headless verify`), so it must never change for
// rooms already played: draw n's k-th value in [min, max) is min + x mod (max - min), where x
// is the first 8 bytes, big-endian, of SHA-256(seed || n || k || attempt) (n as 8 bytes, k and
// attempt as 4 bytes, big-endian) for the first attempt from 0 whose x lies below the largest
// multiple of (max - min) that fits in 64 bits (so every value is equally likely).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace coil::draws {

inline constexpr std::size_t SEED_BYTES = 32;
using Seed = std::array<unsigned char, SEED_BYTES>;

// One value's range: min included, max excluded, min < max.
struct Range {
  int32_t min = 0;
  int32_t max = 1;
};

// A seed from getrandom; throws std::runtime_error when the system has none to give.
Seed SeedFromSystem();
// SHA-256 of the seed, lower-case hex: what every member is told when the room is made.
std::string Commitment(const Seed& seed);
std::string Hex(const Seed& seed);
// The seed from 64 hex digits; nothing when the text is not that.
std::optional<Seed> SeedFromHex(std::string_view hex);
// The seed of room `room` under a fixed seed of the server's (replays on loopback only).
Seed SeedFromFixed(uint64_t fixed, uint64_t room);
// Draw `index`'s values, one per range.
std::vector<int32_t> Values(const Seed& seed, uint64_t index, const std::vector<Range>& ranges);

}  // namespace coil::draws
