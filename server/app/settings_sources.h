#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/server_settings.h"

namespace coil::server {

// A setting that cannot be used; the message names the setting (and the file) and never holds
// the app key.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Applies a JSON config file; keys as in docs/server.md.
void ApplyConfigFile(ServerSettings& settings, const std::string& path);
// The first line of a key file, without its line end and surrounding blanks.
std::string ReadKeyFile(const std::string& path);
// A number as given on the command line, checked against the setting's range.
void ApplyText(ServerSettings& settings, const SettingInfo& info, std::string_view text);

}  // namespace coil::server
