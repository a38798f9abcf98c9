#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace coil {
// Keys stay in the order written, so dumps read in a sensible order.
using Json = nlohmann::ordered_json;
}  // namespace coil

namespace coil::scenario {

// A field of a JSON document by dotted path: "pieces.0.square", "results.rows.1.reward",
// "activePlayers" (the whole array). Null when the path leads nowhere.
const Json* FindPath(const Json& document, const std::string& path);

// Whether a field matches the value an `expect` line wrote. The value is read as JSON when it
// is valid JSON (42, true, [0,1], "text"), otherwise as plain text; a text field also matches
// its own plain text (so `expect results.rows.0.reward 1250` matches the text "1250").
bool Matches(const Json& actual, const std::string& expected);

// How `expect` and `until` hold a field against a value. `present` and `absent` take no value:
// a path that leads nowhere, or to null, is absent.
enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains, Present, Absent };

// "==", "!=", "<", "<=", ">", ">=", "contains", "present", "absent"; nothing for other words.
std::optional<Comparison> ParseComparison(std::string_view word);
const char* ComparisonName(Comparison comparison);
bool TakesValue(Comparison comparison);

struct CompareResult {
  bool holds = false;
  std::string problem;  // why the comparison cannot be made (an ordering of a text); empty otherwise
};
// `actual` null: the path leads nowhere. Ordering needs numbers on both sides; `contains` looks
// for an entry of an array, a key of an object, or a part of a text.
CompareResult Compare(const Json* actual, Comparison comparison, const std::string& expected);

}  // namespace coil::scenario
