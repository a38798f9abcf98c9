/*
 * Sizes a document's fields and words the first broken rule as an error: finite numbers, then
 * field count, then bytes.
 */
#include "docs/document_limits.h"

#include <cmath>

namespace coil::server {

// A text field "name" holding "Ann" and a double field "age" count 4 + 3 + 3 + 8 = 18 bytes.
size_t DocumentBytes(const net::DocumentFields& fields) {
  size_t bytes = 0;
  for (const auto& [name, value] : fields) {
    bytes += name.size();
    if (const auto* text = std::get_if<std::string>(&value)) bytes += text->size();
    else if (std::holds_alternative<bool>(value)) bytes += 1;
    else if (!std::holds_alternative<std::monostate>(value)) bytes += 8;
  }
  return bytes;
}

std::string CheckDocument(const net::DocumentFields& fields, size_t maxFields, size_t maxBytes) {
  for (const auto& [name, value] : fields) {
    if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d)) {
      return "malformed document: field " + name + " is not a finite number";
    }
  }
  // Both limits are inclusive: with maxFields 20, 20 fields pass and 21 are refused.
  if (fields.size() > maxFields) {
    return "document has too many fields: " + std::to_string(fields.size()) + " (at most " + std::to_string(maxFields) + ")";
  }
  if (const size_t bytes = DocumentBytes(fields); bytes > maxBytes) {
    return "document too large: " + std::to_string(bytes) + " bytes (at most " + std::to_string(maxBytes) + ")";
  }
  return {};
}

}  // namespace coil::server
