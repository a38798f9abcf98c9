#pragma once

#include <cstddef>
#include <string>

#include "protocol/messages.h"

namespace coil::server {

// What one document takes of maxDocumentBytes: its field names and values (a text by its
// bytes, a number by 8, a bool by 1, nil by nothing).
size_t DocumentBytes(const net::DocumentFields& fields);
// Empty when `fields` may be stored, else why not: a number that is NaN or infinite (it would
// not read back as written), more than `maxFields` fields or more than `maxBytes` bytes.
std::string CheckDocument(const net::DocumentFields& fields, size_t maxFields, size_t maxBytes);

}  // namespace coil::server
