#pragma once

#include <string>
#include <string_view>

namespace coil::server {

// 16 bytes from getrandom, as hex: what a phone shows to take its kept seat back. A secret.
std::string NewSeatToken();
// Compares without an early exit, so timing tells nothing of how much matched.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace coil::server
