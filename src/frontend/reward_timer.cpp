/*
 * Converts the daily reward's time to the text kept in the settings and back. FormatRewardTimer
 * writes one fixed UTC form, while ParseRewardTimer also accepts two slash-separated forms. The
 * parsers move a shared position through the text with Number and Skip, must use up all of it, and
 * hand the fields to Make for the range checks. Text that fits no form gives nullopt, which
 * CheckRewardDay treats as no stored time.
 */
#include "frontend/reward_timer.h"

#include <cstdio>

namespace coil {

using namespace std::chrono;

namespace {

using Ticks = duration<std::int64_t, std::ratio<1, 10000000>>;  // 100 ns

// Reads an unsigned number of `min`..`max` digits at `at`, moving past it.
std::optional<int> Number(std::string_view text, size_t& at, size_t minDigits, size_t maxDigits) {
  size_t n = 0;
  int value = 0;
  // Digits beyond maxDigits are left for the next Skip to reject: with a maximum of 4, "20245-"
  // reads 2024 and then fails on the 5. The callers ask for at most 4 digits, so value cannot
  // overflow.
  while (at + n < text.size() && n < maxDigits && text[at + n] >= '0' && text[at + n] <= '9') {
    value = value * 10 + (text[at + n] - '0');
    ++n;
  }
  if (n < minDigits) return std::nullopt;
  at += n;
  return value;
}

bool Skip(std::string_view text, size_t& at, char c) {
  // A mismatch leaves the position alone, which lets ParseIso use this to test for the optional
  // fraction.
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

std::optional<system_clock::time_point> Make(int y, int mo, int d, int h, int mi, int s, std::int64_t ticks) {
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses dates such as February 30. The fields come from unsigned digits, so only upper
  // limits need checking; a leap second of 60 is refused.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const auto moment = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + Ticks(ticks);
  // Where the system clock is coarser than 100 ns, the cast drops the last digits of the fraction.
  return time_point_cast<system_clock::duration>(moment);
}

std::optional<system_clock::time_point> ParseIso(std::string_view t) {
  size_t at = 0;
  auto y = Number(t, at, 4, 4);
  if (!y || !Skip(t, at, '-')) return std::nullopt;
  auto mo = Number(t, at, 2, 2);
  if (!mo || !Skip(t, at, '-')) return std::nullopt;
  auto d = Number(t, at, 2, 2);
  if (!d || !Skip(t, at, 'T')) return std::nullopt;
  auto h = Number(t, at, 2, 2);
  if (!h || !Skip(t, at, ':')) return std::nullopt;
  auto mi = Number(t, at, 2, 2);
  if (!mi || !Skip(t, at, ':')) return std::nullopt;
  auto s = Number(t, at, 2, 2);
  if (!s) return std::nullopt;
  std::int64_t ticks = 0;
  if (Skip(t, at, '.')) {
    size_t digits = 0;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9' && digits < 7) {
      ticks = ticks * 10 + (t[at++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    // Pads to seven digits so the number counts 100-ns ticks: ".5" becomes 5000000, half a second.
    for (; digits < 7; ++digits) ticks *= 10;
  }
  // An eighth fraction digit ends up here and is refused, as is a missing Z or trailing text.
  if (!Skip(t, at, 'Z') || at != t.size()) return std::nullopt;
  return Make(*y, *mo, *d, *h, *mi, *s, ticks);
}

// "M/d/yyyy h:mm:ss AM" (US English) or "MM/dd/yyyy HH:mm:ss" (invariant).
std::optional<system_clock::time_point> ParseCulture(std::string_view t) {
  size_t at = 0;
  // The month comes first, so 03/04 is March 4. The text names no zone, and Make takes its time as
  // UTC.
  auto mo = Number(t, at, 1, 2);
  if (!mo || !Skip(t, at, '/')) return std::nullopt;
  auto d = Number(t, at, 1, 2);
  if (!d || !Skip(t, at, '/')) return std::nullopt;
  auto y = Number(t, at, 4, 4);
  if (!y || !Skip(t, at, ' ')) return std::nullopt;
  auto h = Number(t, at, 1, 2);
  if (!h || !Skip(t, at, ':')) return std::nullopt;
  auto mi = Number(t, at, 2, 2);
  if (!mi || !Skip(t, at, ':')) return std::nullopt;
  auto s = Number(t, at, 2, 2);
  if (!s) return std::nullopt;
  int hour = *h;
  if (at < t.size()) {
    const std::string_view rest = t.substr(at);
    if (rest != " AM" && rest != " PM") return std::nullopt;
    if (hour < 1 || hour > 12) return std::nullopt;
    // Maps 12 AM to 0, 12 PM to 12 and 1 PM to 13. Without a suffix the hour is taken as 24-hour
    // time.
    hour = hour % 12 + (rest == " PM" ? 12 : 0);
  }
  return Make(*y, *mo, *d, hour, *mi, *s, 0);
}

}  // namespace

std::string FormatRewardTimer(system_clock::time_point t) {
  const auto ticks = time_point_cast<Ticks>(t);
  // floor rounds down even before 1970, so the rest of the day is not negative.
  const auto dayStart = floor<days>(ticks);
  const year_month_day date{dayStart};
  std::int64_t rest = (ticks - dayStart).count();
  const std::int64_t fraction = rest % 10000000;
  // For 01:02:03.5 the fraction is 5000000 and 3723 seconds remain, which split into 1, 2 and 3
  // below.
  rest /= 10000000;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60), static_cast<long long>(fraction));
  return text;
}

std::optional<system_clock::time_point> ParseRewardTimer(std::string_view text) {
  // The forms cannot be confused: this one needs a dash after four digits, the other a slash after
  // one or two.
  if (auto t = ParseIso(text)) return t;
  return ParseCulture(text);
}

}  // namespace coil
