/*
 * Trims or extends the list to `count` entries, keeps the names given and draws the rest from the
 * unused defaults.
 */
#include "scenes/bot_names.h"

#include <algorithm>
#include <iterator>

#include "engine/random/random.h"

namespace coil {

std::vector<std::string> CompleteBotNames(std::vector<std::string> names, int count, Random& random) {
  names.resize(static_cast<std::size_t>(std::max(count, 0)));
  std::vector<std::string> pool;
  for (const char* name : DEFAULT_BOT_NAMES) {
    if (std::find(names.begin(), names.end(), name) == names.end()) pool.emplace_back(name);
  }
  for (auto& name : names) {
    // Once the pool is spent, further gaps stay empty and no draw is made from it.
    if (!name.empty() || pool.empty()) continue;
    int pick = random.Range(0, static_cast<int>(pool.size()), "bot_name");
    name = pool[pick];
    pool.erase(pool.begin() + pick);
  }
  return names;
}

}  // namespace coil
