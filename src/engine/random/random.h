#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace coil {

// The random numbers of one phone: a seeded generator, plus draws scripted by tests.
// Integers exclude the upper bound; floats include both bounds. A draw may name its purpose
// ("dice", "bot_wait"); a scripted value for that purpose, or for any purpose ("*"), is used
// before the generator is asked.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }

  void Seed(std::uint64_t seed);
  int Range(int minInclusive, int maxExclusive, std::string_view purpose = {});
  float Range(float minInclusive, float maxInclusive, std::string_view purpose = {});

  // Queues values for later draws of a purpose; "*" serves draws of any purpose that has no
  // queue of its own. A scripted value outside a draw's bounds is a broken script and throws.
  void Script(const std::string& purpose, const std::vector<double>& values);
  void ClearScript() { scripted_.clear(); }
  std::size_t ScriptedLeft(const std::string& purpose) const;

  // Told of every draw once it is made, scripted or not (a match log keeps them, so that the
  // match can be played again exactly). One observer; an empty one stops it.
  using DrawObserver = std::function<void(std::string_view purpose, double value)>;
  void Observe(DrawObserver observer) { observer_ = std::move(observer); }

 private:
  std::uint64_t Next();
  int RangeOf(int minInclusive, int maxExclusive, std::string_view purpose);
  float RangeOf(float minInclusive, float maxInclusive, std::string_view purpose);
  bool TakeScripted(std::string_view purpose, double& value);

  std::uint64_t state_[4] = {};
  std::map<std::string, std::deque<double>, std::less<>> scripted_;
  DrawObserver observer_;
};

}  // namespace coil
