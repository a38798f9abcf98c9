#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backends/net/client_settings.h"

namespace coil::net {

// A client setting that cannot be used. The message names the setting and the file, never the
// app key.
struct ClientConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a phone's server settings come from; later sources win: the config file, then the
// environment (COILRUSH_SERVER = host[:port], COILRUSH_APP_KEY). docs/online.md lists the keys.
struct ClientConfigSources {
  std::filesystem::path file;  // empty: none
  bool fileRequired = false;   // a file the player named must exist; the default one may not
  std::function<const char*(const char*)> getenv = [](const char* name) { return std::getenv(name); };
};

struct ClientConfig {
  ClientSettings settings;
  // False when no source named a server: the game then uses 127.0.0.1:7350 and hosts an
  // embedded server there when nothing listens.
  bool serverGiven = false;
  // The store page the invitations link to ("storeLink"); empty: the invitations leave the
  // line out.
  std::string storeLink;
};

// $XDG_CONFIG_HOME/coilrush/client.json, else ~/.config/coilrush/client.json.
std::filesystem::path DefaultClientConfigPath();

// Throws ClientConfigError for an unreadable file, bad JSON, an unknown key or a bad address.
ClientConfig LoadClientConfig(const ClientConfigSources& sources);

// "host", "host:port" or "[v6 address]:port"; the port defaults to 7350.
void ParseServerAddress(std::string_view text, ClientSettings& settings, const std::string& where);

}  // namespace coil::net
