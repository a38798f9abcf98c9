#include "frontend/cloud_identity.h"

#include <cstdio>
#include <random>

#include "engine/store/settings_store.h"

namespace coil {

namespace {

// From the operating system's random source, not the App's seeded generator: these must not be
// guessable from a seed or from another phone.
std::string RandomHex(int bytes) {
  std::random_device source;
  std::string text;
  for (int i = 0; i < bytes; i += 4) {
    char word[9];
    std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(source()));
    text.append(word, static_cast<size_t>(std::min(8, 2 * (bytes - i))));
  }
  return text;
}

}  // namespace

CloudIdentity CloudIdentity::LoadOrMake(SettingsStore& store) {
  CloudIdentity identity;
  identity.installId = store.GetString(INSTALL_ID_KEY, "");
  std::string secret = store.GetString(SECRET_KEY, "");
  if (identity.installId.empty() || secret.empty()) {
    if (identity.installId.empty()) identity.installId = RandomHex(16);
    secret = RandomHex(32);
    store.SetString(INSTALL_ID_KEY, identity.installId);
    store.SetString(SECRET_KEY, secret);
    identity.made = true;
  }
  identity.secret = platform::Secret(std::move(secret));
  return identity;
}

}  // namespace coil
