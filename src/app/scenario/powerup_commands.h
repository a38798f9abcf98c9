#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/scenario/scenario_script.h"

namespace coil::scenario {

// The power-up commands, each a player's tap on the match screen:
//   select NAME    the panel's button (shield, magnet, catapult, swap, freeze, reroll)
//   target SEAT    the avatar of seat 1..3, for the selected magnet, freeze or swap
//   cancel         the panel's Cancel
//   buy-reroll     the re-roll button of the local seat, in the window after a roll
// Empty when `words` is none of these.
std::optional<Command> ParsePowerupCommand(const std::vector<std::string>& words, int line);

}  // namespace coil::scenario
