#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

}  // namespace coil::scenario
