#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace CLI {
class App;
}

namespace coil {

// What an analytics file holds: how often each event came, and the coins and gems that flowed
// in (source) and out (sink). Lines that are not events are counted and their numbers listed.
struct AnalyticsSummary {
  nlohmann::json summary;
  std::vector<std::string> problems;  // "FILE:LINE: ..." for each line that is not an event
};

// Reads JSON lines from `in` (named `name` in problems) into `summary`.
void SummariseAnalytics(std::istream& in, const std::string& name, AnalyticsSummary& summary);
// The key an event is counted under: the design event's name, else its kind and fields.
std::string AnalyticsEventKey(const nlohmann::json& event);

// The `analytics FILE...` subcommand; stores its exit status in `exitCode`.
void RegisterAnalyticsCommand(CLI::App& program, int& exitCode);

}  // namespace coil
