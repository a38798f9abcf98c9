#pragma once

#include "app/scenario/json_path.h"

namespace coil {

class App;

namespace probe {

// The dump's "profile": the player's stored profile and social login.
Json ProfileState(App& app);
// The dump's "rewards": the streak, the reward panels and the internet clock.
Json RewardState(App& app);
// The dump's "cloud": the cloud save's flags and the device's document as stored.
Json CloudState(App& app);

}  // namespace probe
}  // namespace coil
