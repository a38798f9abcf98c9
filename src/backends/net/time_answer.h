#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace coil::net {

// The answer of the page's server to `GET /time` (where SNTP cannot go, as in a browser): status
// 200, a JSON content type and exactly {"unixMs": <integer>} with a plausible date. Anything else
// is refused with the reason, as a bad SNTP answer is.
struct TimeAnswer {
  std::optional<std::int64_t> unixMs;
  std::string error;
};
TimeAnswer CheckTimeAnswer(int status, std::string_view contentType, std::string_view body);

}  // namespace coil::net
