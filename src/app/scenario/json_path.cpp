/*
 * Finds a field in a JSON document by dotted path and holds it against a value written as text.
 * FindPath returns a pointer into the document, or null, and Compare takes that pointer as it is,
 * so a missing field is an ordinary input. Equality goes through Matches, ordering through
 * NumberOf, and one table of words serves both parsing and naming of comparisons.
 */
#include "app/scenario/json_path.h"

#include <charconv>
#include <cmath>

namespace coil::scenario {

// Walks one key per pass: "pieces.0.square" looks up a key, then an array index, then a key. The
// result points into document and is valid only while that lives unchanged. An empty path gives
// the document itself.
const Json* FindPath(const Json& document, const std::string& path) {
  const Json* node = &document;
  std::size_t start = 0;
  // start may equal the size: after "a." one more pass looks up an empty key, so a trailing dot is
  // not ignored.
  while (start <= path.size() && !path.empty()) {
    std::size_t dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (node->is_object()) {
      auto it = node->find(key);
      if (it == node->end()) return nullptr;
      node = &*it;
    } else if (node->is_array()) {
      std::size_t index = 0;
      auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
      // The whole key must be digits: "1x" parses as 1 but stops before the end of the key, and is
      // refused. The range check keeps the index below from leaving the array.
      if (key.empty() || error != std::errc{} || end != key.data() + key.size() || index >= node->size()) {
        return nullptr;
      }
      node = &(*node)[index];
    } else {
      return nullptr;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return node;
}

namespace {
bool SameJson(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    // The tolerance is relative to the expected value but never below 1e-6. A float field of 0.1
    // becomes a double about 1.5e-9 away from 0.1 and still matches; against 2000000 the slack is
    // 2.
    return std::fabs(a.get<double>() - b.get<double>()) <= 1e-6 * std::max(1.0, std::fabs(b.get<double>()));
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!SameJson(a[i], b[i])) return false;
    }
    return true;
  }
  // Objects are compared exactly, so numbers inside them get no tolerance.
  return a == b;
}
}  // namespace

bool Matches(const Json& actual, const std::string& expected) {
  // Must come before parsing: the expected word 1250 would parse as a number, which never equals a
  // text field.
  if (actual.is_string() && actual.get<std::string>() == expected) return true;
  Json parsed = Json::parse(expected, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return false;
  return SameJson(actual, parsed);
}

namespace {
struct ComparisonWord {
  const char* word;
  Comparison comparison;
};
constexpr ComparisonWord COMPARISONS[] = {
    {"==", Comparison::Equal},          {"!=", Comparison::NotEqual},          {"<", Comparison::Less},
    {"<=", Comparison::LessOrEqual},    {">", Comparison::Greater},            {">=", Comparison::GreaterOrEqual},
    {"contains", Comparison::Contains}, {"present", Comparison::Present},      {"absent", Comparison::Absent},
};

std::optional<double> NumberOf(const std::string& text) {
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_number()) return std::nullopt;
  return parsed.get<double>();
}

// What counts as containing depends on the field's type: array entries go through Matches, numeric
// tolerance included, and object keys are compared with the raw text. Numbers, booleans and null
// contain nothing.
bool ContainsValue(const Json& actual, const std::string& expected) {
  if (actual.is_array()) {
    for (const Json& entry : actual) {
      if (Matches(entry, expected)) return true;
    }
    return false;
  }
  if (actual.is_object()) return actual.contains(expected);
  if (actual.is_string()) {
    Json parsed = Json::parse(expected, nullptr, /*allow_exceptions=*/false);
    // Quotes are removed only from a valid JSON string: "a b" in quotes searches for a b, while a
    // bare 12 is searched for as written.
    std::string part = !parsed.is_discarded() && parsed.is_string() ? parsed.get<std::string>() : expected;
    return actual.get<std::string>().find(part) != std::string::npos;
  }
  return false;
}
}  // namespace

std::optional<Comparison> ParseComparison(std::string_view word) {
  for (const ComparisonWord& entry : COMPARISONS) {
    if (word == entry.word) return entry.comparison;
  }
  return std::nullopt;
}

const char* ComparisonName(Comparison comparison) {
  for (const ComparisonWord& entry : COMPARISONS) {
    if (entry.comparison == comparison) return entry.word;
  }
  return "?";
}

bool TakesValue(Comparison comparison) { return comparison != Comparison::Present && comparison != Comparison::Absent; }

CompareResult Compare(const Json* actual, Comparison comparison, const std::string& expected) {
  // JSON null counts as missing here, but Equal and NotEqual test the pointer instead, so a null
  // field equals the expected value null.
  const bool present = actual && !actual->is_null();
  switch (comparison) {
    case Comparison::Present: return {present, ""};
    case Comparison::Absent: return {!present, ""};
    case Comparison::Equal: return {actual && Matches(*actual, expected), ""};
    // A path that leads nowhere differs from any value, so this holds for it.
    case Comparison::NotEqual: return {!actual || !Matches(*actual, expected), ""};
    case Comparison::Contains: return {present && ContainsValue(*actual, expected), ""};
    case Comparison::Less:
    case Comparison::LessOrEqual:
    case Comparison::Greater:
    case Comparison::GreaterOrEqual: break;
  }
  std::optional<double> want = NumberOf(expected);
  // The expected value is checked before the field, so a bad number is reported even while the
  // field is missing. A missing field merely fails, with no problem text.
  if (!want) return {false, "'" + expected + "' is not a number"};
  if (!present) return {false, ""};
  if (!actual->is_number()) return {false, "the field is " + actual->dump() + ", not a number"};
  double got = actual->get<double>();
  switch (comparison) {
    case Comparison::Less: return {got < *want, ""};
    case Comparison::LessOrEqual: return {got <= *want, ""};
    case Comparison::Greater: return {got > *want, ""};
    default: return {got >= *want, ""};
  }
}

}  // namespace coil::scenario
