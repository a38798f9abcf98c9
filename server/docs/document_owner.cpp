/*
 * Derives a document's owner hash as 32 raw bytes, not hex text, and compares such hashes.
 */
#include "docs/document_owner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace coil::server {

namespace {

void Add(EVP_MD_CTX* ctx, std::string_view part) {
  // Length first, so ("ab", "c") and ("a", "bc") hash apart.
  const unsigned char size[4] = {static_cast<unsigned char>(part.size() >> 24), static_cast<unsigned char>(part.size() >> 16),
                                 static_cast<unsigned char>(part.size() >> 8), static_cast<unsigned char>(part.size())};
  EVP_DigestUpdate(ctx, size, sizeof size);
  EVP_DigestUpdate(ctx, part.data(), part.size());
}

}  // namespace

std::string OwnerHash(std::string_view collection, std::string_view id, std::string_view secret) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Freeing a null context is harmless, so one branch covers both failures.
  if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(ctx);
    throw std::runtime_error("SHA-256 is not available");
  }
  // Stored hashes depend on this label, the order of the parts and their length prefixes; changing
  // one would lock owners out of existing documents.
  Add(ctx, "coilrush-document-owner");
  Add(ctx, collection);
  Add(ctx, id);
  Add(ctx, secret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx, digest, &size);
  EVP_MD_CTX_free(ctx);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

bool SameOwner(std::string_view a, std::string_view b) {
  // Sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace coil::server
