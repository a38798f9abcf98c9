#pragma once

#include "app/scenario/json_path.h"

namespace coil {

class App;

namespace probe {

// The power-up state of the match as `dump` prints it under "powerups"; null outside a match.
Json PowerupState(App& app);

}  // namespace probe
}  // namespace coil
