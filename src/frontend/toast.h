#pragma once

#include <string>

namespace coil {

class World;

// A short line over every screen, gone by itself after `seconds`; a newer one replaces it. The
// object is "Toast", its text "ToastText".
void ShowToast(World& world, const std::string& message, double seconds = 2.5);

}  // namespace coil
