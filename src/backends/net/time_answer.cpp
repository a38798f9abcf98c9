/*
 * Decides whether a server's reply to a time request can be used, and gives either its
 * milliseconds or the reason for refusal. CheckTimeAnswer tests status, content type, JSON shape,
 * number type and range in that order, and the first test that fails supplies the message.
 */
#include "backends/net/time_answer.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace coil::net {

namespace {

// 2020-01-01 and 2200-01-01 UTC: a clock outside these is broken, not merely off.
constexpr std::int64_t EARLIEST_MS = 1577836800000;
constexpr std::int64_t LATEST_MS = 7258118400000;

bool IsJson(std::string_view contentType) {
  std::string type;
  // Without a semicolon find gives npos and the whole string is read; "Application/JSON;
  // charset=utf-8" becomes "application/json".
  for (char c : contentType.substr(0, contentType.find(';'))) {
    if (!std::isspace(static_cast<unsigned char>(c))) type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return type == "application/json";
}

}  // namespace

TimeAnswer CheckTimeAnswer(int status, std::string_view contentType, std::string_view body) {
  if (status != 200) return {std::nullopt, "the time service answered with status " + std::to_string(status)};
  if (!IsJson(contentType)) return {std::nullopt, "the time service's answer is not JSON"};
  // With exceptions off, bad JSON comes back as a discarded value.
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object() || answer.size() != 1 || !answer.contains("unixMs")) {
    return {std::nullopt, "the time service's answer is not {\"unixMs\": ...}"};
  }
  const nlohmann::json& ms = answer["unixMs"];
  if (!ms.is_number_integer()) return {std::nullopt, "the time service's unixMs is not a whole number"};
  // A huge unsigned value would wrap negative in int64, so anything past LATEST_MS becomes
  // LATEST_MS + 1, which the range check refuses.
  const std::int64_t value = ms.is_number_unsigned() && ms.get<std::uint64_t>() > static_cast<std::uint64_t>(LATEST_MS)
                                 ? LATEST_MS + 1
                                 : ms.get<std::int64_t>();
  if (value < EARLIEST_MS || value > LATEST_MS) return {std::nullopt, "the time service's clock is implausible"};
  return {value, {}};
}

}  // namespace coil::net
