#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace coil {

// The text form of "RewardTimer": ISO 8601 in UTC with seven decimals, the 100-ns ticks the
// reward rules count in ("2026-12-23T08:00:00.0000000Z"), so every machine reads back the same
// moment whatever its language or time zone.
std::string FormatRewardTimer(std::chrono::system_clock::time_point t);

// Reads that form, and the form older records hold: the general date and time of a phone in
// US English ("12/23/2026 8:00:00 AM") or of the invariant culture ("12/23/2026 08:00:00"),
// both taken as UTC. Nothing when the text is none of these (an empty text included).
std::optional<std::chrono::system_clock::time_point> ParseRewardTimer(std::string_view text);

}  // namespace coil
