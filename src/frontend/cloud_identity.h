#pragma once

#include <string>

#include "platform/secret.h"

namespace coil {

class SettingsStore;

// Who this installation is to the cloud database: the id of its document and the secret that
// proves it owns it, both random and made once per installation, kept in the settings store.
// The secret is never logged and never part of an error.
struct CloudIdentity {
  static constexpr const char* INSTALL_ID_KEY = "cloud_install_id";
  static constexpr const char* SECRET_KEY = "cloud_secret";

  std::string installId;
  platform::Secret secret;
  bool made = false;  // made by this start: the installation had none yet

  // The stored identity, or a new one (stored before this returns).
  static CloudIdentity LoadOrMake(SettingsStore& store);
};

}  // namespace coil
