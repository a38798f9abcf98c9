#pragma once

#include <string>
#include <vector>

namespace coil {

class Random;

// Names for bots the menu left unnamed.
inline constexpr const char* DEFAULT_BOT_NAMES[] = {"Aarav", "Mia", "Kenji", "Sofia", "Liam", "Zara",
                                                   "Omar", "Elena", "Ravi", "Noor", "Lucas", "Ines"};

// Fills empty or missing entries of `names` (for players 1..count) with distinct default names,
// drawn with the purpose "bot_name".
std::vector<std::string> CompleteBotNames(std::vector<std::string> names, int count, Random& random);

}  // namespace coil
