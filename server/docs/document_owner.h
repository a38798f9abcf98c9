#pragma once

#include <string>
#include <string_view>

namespace coil::server {

// What the store keeps of a document owner's secret: SHA-256 over the document's collection,
// id and the secret, so one secret's hash differs from document to document and the secret
// itself is never stored. Secrets are long random values, so a fast hash suffices.
std::string OwnerHash(std::string_view collection, std::string_view id, std::string_view secret);
// Compares two hashes in time independent of where they differ.
bool SameOwner(std::string_view a, std::string_view b);

}  // namespace coil::server
