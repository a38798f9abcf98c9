#pragma once

#include "app/scenario/json_path.h"

namespace coil {

class App;

namespace probe {

// The special boards' state as `dump` shows it under "hazards"; null outside "MainScene".
Json HazardState(App& app);

}  // namespace probe
}  // namespace coil
