#pragma once

#include <cstdint>
#include <deque>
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

 private:
  std::uint64_t Next();
  bool TakeScripted(std::string_view purpose, double& value);

  std::uint64_t state_[4] = {};
  std::map<std::string, std::deque<double>, std::less<>> scripted_;
};

}  // namespace coil
