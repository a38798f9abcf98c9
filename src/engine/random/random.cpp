/*
 * Draws integers and floats from a 256-bit state, with queued scripted values taking precedence.
 * Both public Range overloads go through RangeOf, which asks TakeScripted first and calls Next
 * when nothing is queued, and then pass the result to the observer. A scripted draw leaves the
 * generator's state untouched, so scripting one draw also changes which generated numbers the
 * later draws get.
 */
#include "engine/random/random.h"

#include <cmath>
#include <stdexcept>

namespace coil {

namespace {
// Advances x in place, so repeated calls on one variable yield a sequence.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
// k must lie in 1..63: a shift by 64 would be undefined. The callers pass 7 and 45.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

// Spreads one seed over four words. xoshiro would stay at zero forever from an all-zero state;
// SplitMix gives distinct outputs for distinct inputs, so even seed 0 avoids that. Scripted queues
// and the observer are kept.
void Random::Seed(std::uint64_t seed) {
  for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**: small, fast and the same on every platform, so seeded runs replay exactly.
std::uint64_t Random::Next() {
  std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

// A drained queue stays in the map and counts as absent, so the draw falls through to "*". On
// false, value is left unset.
bool Random::TakeScripted(std::string_view purpose, double& value) {
  auto it = scripted_.find(purpose);
  if (it == scripted_.end() || it->second.empty()) it = scripted_.find(std::string_view("*"));
  if (it == scripted_.end() || it->second.empty()) return false;
  value = it->second.front();
  it->second.pop_front();
  return true;
}

int Random::Range(int minInclusive, int maxExclusive, std::string_view purpose) {
  int value = RangeOf(minInclusive, maxExclusive, purpose);
  if (observer_) observer_(purpose, value);
  return value;
}

float Random::Range(float minInclusive, float maxInclusive, std::string_view purpose) {
  float value = RangeOf(minInclusive, maxInclusive, purpose);
  if (observer_) observer_(purpose, value);
  return value;
}

int Random::RangeOf(int minInclusive, int maxExclusive, std::string_view purpose) {
  // An empty range uses up neither a scripted value nor a generator step.
  if (maxExclusive <= minInclusive) return minInclusive;
  double scripted;
  if (TakeScripted(purpose, scripted)) {
    if (scripted != std::floor(scripted) || scripted < minInclusive || scripted >= maxExclusive) {
      throw std::out_of_range("scripted draw " + std::to_string(scripted) + " for '" + std::string(purpose) +
                              "' is outside " + std::to_string(minInclusive) + ".." +
                              std::to_string(maxExclusive - 1));
    }
    return static_cast<int>(scripted);
  }
  // Widened first, because INT_MIN..INT_MAX would overflow an int subtraction.
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t x;
  // limit is a multiple of span. For span 6, UINT64_MAX % 6 is 3, so the top four values are drawn
  // again.
  do {
    x = Next();
  } while (x >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(x % span));
}

float Random::RangeOf(float minInclusive, float maxInclusive, std::string_view purpose) {
  double scripted;
  if (TakeScripted(purpose, scripted)) {
    // Compared after narrowing: a scripted 0.1 is below 0.1f as a double, but equals that bound as
    // a float.
    auto asFloat = static_cast<float>(scripted);
    if (asFloat < minInclusive || asFloat > maxInclusive) {
      throw std::out_of_range("scripted draw " + std::to_string(scripted) + " for '" + std::string(purpose) +
                              "' is outside " + std::to_string(minInclusive) + ".." + std::to_string(maxInclusive));
    }
    return asFloat;
  }
  // 53 random bits over 2^53 - 1 reach both ends.
  double unit = static_cast<double>(Next() >> 11) / static_cast<double>((1ULL << 53) - 1);
  double value = minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * unit;
  float result = static_cast<float>(value);
  // Rounding must not carry the result past the inclusive bound.
  if (result > maxInclusive) result = maxInclusive;
  return result;
}

void Random::Script(const std::string& purpose, const std::vector<double>& values) {
  auto& queue = scripted_[purpose];
  queue.insert(queue.end(), values.begin(), values.end());
}

std::size_t Random::ScriptedLeft(const std::string& purpose) const {
  auto it = scripted_.find(purpose);
  return it == scripted_.end() ? 0 : it->second.size();
}

}  // namespace coil
