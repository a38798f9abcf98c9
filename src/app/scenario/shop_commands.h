#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/scenario/scenario_script.h"

namespace coil::scenario {

// The menu's economy, each a player's tap (then one frame) unless it says otherwise:
//   loadout                  opens the power-up loadout
//   take NAME                takes a power-up into the first free slot (shield, magnet, catapult, swap, freeze)
//   untake SLOT              empties slot 0..2
//   chest                    opens the chest
//   shop                     opens the shop
//   buy NAME                 buys a power-up for gems, `coins` or `gems` (the shop's buttons), or a
//                            store pack (coins100, coins500, coins2000, gems20, gems120, gems200)
//   purchase buy|cancel|fail the store's answer to the next purchase, instead of its dialog (no tap)
//   free-rewards             opens the free-rewards ladder
//   watch SLOT               the video of ladder slot 1..5
//   ad close                 closes the ad on screen (before its end: no reward)
//   ad watch                 runs until the video on screen has ended, then closes it
//   ads fail N|always|never  the next N loads of house ads fail (no tap)
//   menu-settings            opens the menu's settings
//   switch sound|vibration   the menu's sound or vibration switch
// Empty when `words` is none of these.
std::optional<Command> ParseShopCommand(const std::vector<std::string>& words, int line);

}  // namespace coil::scenario
