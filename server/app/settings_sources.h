#pragma once

#include <string>
#include <string_view>

#include "core/key_file.h"
#include "core/server_settings.h"

namespace coil::server {

// Applies a JSON config file; keys as in docs/server.md.
void ApplyConfigFile(ServerSettings& settings, const std::string& path);
// A number as given on the command line, checked against the setting's range.
void ApplyText(ServerSettings& settings, const SettingInfo& info, std::string_view text);

}  // namespace coil::server
