#include "app/scenario/json_path.h"

#include <charconv>
#include <cmath>

namespace coil::scenario {

const Json* FindPath(const Json& document, const std::string& path) {
  const Json* node = &document;
  std::size_t start = 0;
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
    return std::fabs(a.get<double>() - b.get<double>()) <= 1e-6 * std::max(1.0, std::fabs(b.get<double>()));
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!SameJson(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}
}  // namespace

bool Matches(const Json& actual, const std::string& expected) {
  if (actual.is_string() && actual.get<std::string>() == expected) return true;
  Json parsed = Json::parse(expected, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return false;
  return SameJson(actual, parsed);
}

}  // namespace coil::scenario
