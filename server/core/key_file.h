#pragma once

#include <stdexcept>
#include <string>

namespace coil::server {

// A setting that cannot be used; the message names the setting (and the file) and never holds
// the app key.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The first line of a key file, without its line end and surrounding blanks. The server and the
// phone read their app key files alike.
std::string ReadKeyFile(const std::string& path);

}  // namespace coil::server
