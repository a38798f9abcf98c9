#pragma once

// The internet times the game believes. A clock answer outside them (a server stuck in 1968, a
// timestamp on the 2036 era edge, the year 2100) would be stored as the reward timer and end the
// daily rewards for good, so it is refused instead.

#include <chrono>
#include <cstdio>
#include <string>

namespace coil::platform {

// The date of this release: no true answer is older. Move it on with each release.
inline constexpr std::chrono::sys_days RELEASE_DATE =
    std::chrono::year{2026} / std::chrono::December / std::chrono::day{1};
// How long after the release an answer may lie: less than a decade, so that the first second
// of NTP's era of 2036, a common bad answer, stays outside.
inline constexpr std::chrono::years PLAUSIBLE_SPAN{9};

// "2100-01-01T00:00:00Z", for the log lines that name a refused time.
inline std::string UtcText(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const sys_days day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(t - day)};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// Why `t` cannot be the time now; empty when it can.
inline std::string ImplausibleTime(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  if (t < RELEASE_DATE) return "before this release (2026-12-01)";
  if (t >= RELEASE_DATE + PLAUSIBLE_SPAN) return "more than 9 years after this release (2026-12-01)";
  return {};
}

}  // namespace coil::platform
