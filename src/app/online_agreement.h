#pragma once

#include <optional>
#include <string>

#include "app/scenario/json_path.h"

namespace coil {

class App;

// The part of a phone's match that every phone of the room must agree on, by player index
// (seats differ from phone to phone, and selections are each phone's own): squares, turn,
// ranking, power-ups in force, hazards.
Json SharedMatchState(App& app);

// The first path at which two states differ ("pieces.2.square"), or none.
std::optional<std::string> FirstDifference(const Json& a, const Json& b, const std::string& path = "");

}  // namespace coil
