/*
 * Makes a room's seed, publishes or parses it as hex, and derives draws from it by hashing. Values
 * keeps no state between calls: the same seed, index and ranges give the same numbers, so a draw
 * can be repeated later from the seed alone. That makes the byte layout of the hashed input part
 * of the result.
 */
#include "draws/room_seed.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <limits>
#include <stdexcept>

namespace coil::draws {

namespace {

using Digest = std::array<unsigned char, 32>;

Digest Sha256(const unsigned char* data, std::size_t size) {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != digest.size()) {
    throw std::runtime_error("SHA-256 failed in libcrypto");
  }
  return digest;
}

void PutBigEndian(unsigned char* out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    out[i] = static_cast<unsigned char>(value & 0xff);
    value >>= 8;
  }
}

std::string HexOf(const unsigned char* bytes, std::size_t size) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    hex += DIGITS[bytes[i] >> 4];
    hex += DIGITS[bytes[i] & 0xf];
  }
  return hex;
}

// Takes both cases, though HexOf writes lower case; -1 marks any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Seed SeedFromSystem() {
  Seed seed{};
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until the seed is full.
  while (got < seed.size()) {
    const ssize_t n = getrandom(seed.data() + got, seed.size() - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      throw std::runtime_error("getrandom gave no seed for a room");
    }
  }
  return seed;
}

// Repeatable: the same pair gives the same seed. Both numbers take a fixed 8 bytes, so different
// pairs cannot form the same input.
Seed SeedFromFixed(uint64_t fixed, uint64_t room) {
  std::array<unsigned char, 16> input{};
  PutBigEndian(input.data(), fixed, 8);
  PutBigEndian(input.data() + 8, room, 8);
  const Digest digest = Sha256(input.data(), input.size());
  Seed seed{};
  std::copy(digest.begin(), digest.end(), seed.begin());
  return seed;
}

std::string Commitment(const Seed& seed) {
  // Hashes the raw bytes, not their hex text, so whoever compares the two must decode the hex
  // first.
  const Digest digest = Sha256(seed.data(), seed.size());
  return HexOf(digest.data(), digest.size());
}

std::string Hex(const Seed& seed) { return HexOf(seed.data(), seed.size()); }

std::optional<Seed> SeedFromHex(std::string_view hex) {
  if (hex.size() != SEED_BYTES * 2) return std::nullopt;
  Seed seed{};
  for (std::size_t i = 0; i < SEED_BYTES; ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    seed[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return seed;
}

std::vector<int32_t> Values(const Seed& seed, uint64_t index, const std::vector<Range>& ranges) {
  std::vector<int32_t> values;
  values.reserve(ranges.size());
  // Holds the seed, 8 bytes of index, 4 of the range's position and 4 of the attempt, all
  // big-endian.
  std::array<unsigned char, SEED_BYTES + 16> input{};
  std::copy(seed.begin(), seed.end(), input.begin());
  PutBigEndian(input.data() + SEED_BYTES, index, 8);
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const Range range = ranges[k];
    if (range.min >= range.max) throw std::invalid_argument("a draw's range must have min < max");
    // Widened before subtracting, because the distance between two int32 values can reach
    // 4294967295. The maximum itself is excluded: 5 to 8 has span 3 and yields 5, 6 or 7.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(range.max) - range.min);
    // The largest multiple of span that fits: values at or above it would favour small results.
    const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
    PutBigEndian(input.data() + SEED_BYTES + 8, k, 4);
    for (uint32_t attempt = 0;; ++attempt) {
      PutBigEndian(input.data() + SEED_BYTES + 12, attempt, 4);
      const Digest digest = Sha256(input.data(), input.size());
      uint64_t x = 0;
      for (int b = 0; b < 8; ++b) x = (x << 8) | digest[b];
      // For a span of 10 the limit is 18446744073709551610, so the six highest values of x are
      // rejected and the next attempt hashes anew.
      if (x < limit) {
        values.push_back(static_cast<int32_t>(range.min + static_cast<int64_t>(x % span)));
        break;
      }
    }
  }
  return values;
}

}  // namespace coil::draws
