/*
 * Builds the phone's server settings from a JSON file and then the environment, so a value from
 * the environment replaces one from the file. Both sources fill one ClientConfig, and a server
 * address from either passes through ParseServerAddress. Unusable values surface as
 * ClientConfigError, with a prefix that names the source.
 */
#include "backends/net/client_config.h"

#include <charconv>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/key_file.h"

namespace coil::net {

namespace fs = std::filesystem;

namespace {

std::string Text(const nlohmann::json& value, std::string_view key, const std::string& where) {
  if (!value.is_string()) throw ClientConfigError(where + "setting " + std::string(key) + " must be a string");
  return value.get<std::string>();
}

void ApplyFile(ClientConfig& config, const fs::path& path) {
  std::error_code ignored;
  // On Linux a folder may open as a stream and fail only on reading, which would be reported as
  // bad JSON.
  if (fs::is_directory(path, ignored)) {
    throw ClientConfigError("client config " + path.string() + " is a folder: give the JSON settings file in it");
  }
  std::ifstream in(path);
  const std::string where = "client config " + path.string() + ": ";
  if (!in) throw ClientConfigError("cannot read client config " + path.string());
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes what it read, which may be the app key.
    throw ClientConfigError(where + "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
  }
  if (!j.is_object()) throw ClientConfigError(where + "must hold one JSON object of settings");
  // Keys come in sorted order, whatever their order in the file, so appKeyFile is handled after
  // appKey and wins when both are given.
  for (const auto& [key, value] : j.items()) {
    if (key == "server") {
      ParseServerAddress(Text(value, key, where), config.settings, where);
      config.serverGiven = true;
    } else if (key == "appKey") {
      config.settings.appKey = Text(value, key, where);
    } else if (key == "storeLink") {
      config.storeLink = Text(value, key, where);
    } else if (key == "appKeyFile") {
      try {
        config.settings.appKey = server::ReadKeyFile(Text(value, key, where));
      } catch (const server::SettingsError& e) {
        // Rethrown as ClientConfigError, so callers have one type to catch and the message names
        // the config file too.
        throw ClientConfigError(where + e.what());
      }
    } else {
      throw ClientConfigError(where + "unknown setting " + key);
    }
  }
}

}  // namespace

// An empty variable counts as unset. With neither set, the path is relative to the working
// directory.
fs::path DefaultClientConfigPath() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return fs::path(config) / "coilrush" / "client.json";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "coilrush" / "client.json";
  return fs::path("coilrush-client.json");
}

// The checks all come before the first write, so a refused address leaves the settings as they
// were.
void ParseServerAddress(std::string_view text, ClientSettings& settings, const std::string& where) {
  // The resolver reads the host as a C string: a NUL would quietly cut it to another address.
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      throw ClientConfigError(where + "server address holds a control character (NUL, a line break, ...)");
    }
  }
  const std::string shown = where + "server address \"" + std::string(text) + "\"";
  std::string_view host = text;
  std::string_view port;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) throw ClientConfigError(shown + " has no closing ]");
    // "[::1]:7000" gives host "::1" and port "7000"; "[::1]" alone leaves the port empty.
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) throw ClientConfigError(shown + ": expected :port after ]");
      port = rest.substr(1);
      if (port.empty()) throw ClientConfigError(shown + ": the port after : is missing");
    }
  } else if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    // Without brackets a second colon makes the split ambiguous: "::1:7000" could end in a port or
    // be all address.
    if (text.find(':') != colon) throw ClientConfigError(shown + ": write an IPv6 address as [address]:port");
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) throw ClientConfigError(shown + ": the port after : is missing");
  }
  if (host.empty()) throw ClientConfigError(shown + " names no host");
  if (!port.empty()) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end check refuses trailing characters, as in "80x"; a number too big for unsigned comes
    // back as an error code.
    if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
      throw ClientConfigError(shown + ": the port must be a number from 1 to 65535");
    }
    settings.port = static_cast<uint16_t>(value);
  } else {
    // Reset, not kept: with "a:9000" in the file and "b" in the environment, the result is b on
    // the default port, not b on 9000.
    settings.port = ClientSettings().port;
  }
  settings.host = std::string(host);
}

ClientConfig LoadClientConfig(const ClientConfigSources& sources) {
  ClientConfig config;
  if (!sources.file.empty()) {
    std::error_code ec;
    // An optional file that is absent is skipped, but one that exists must still be valid.
    if (sources.fileRequired || fs::exists(sources.file, ec)) ApplyFile(config, sources.file);
  }
  if (const char* address = sources.getenv("COILRUSH_SERVER"); address && *address) {
    ParseServerAddress(address, config.settings, "COILRUSH_SERVER: ");
    config.serverGiven = true;
  }
  if (const char* key = sources.getenv("COILRUSH_APP_KEY"); key && *key) config.settings.appKey = key;
  return config;
}

}  // namespace coil::net
