#pragma once

#include <memory>
#include <string>

#include "backends/net/client_config.h"
#include "backends/net/embedded_server.h"

namespace coil::server {
class LogWriter;
}

namespace CLI {
class App;
}

namespace coil {

// Where this process's phones go online: the configured server, else 127.0.0.1:7350, hosted
// here when nothing listens there. Lives as long as the program's phones.
struct OnlineSetup {
  net::ClientConfig config;
  std::unique_ptr<server::LogWriter> serverLog;  // the embedded server's lines, off the game's thread
  std::unique_ptr<net::EmbeddedServer> embedded;  // null when a server is configured or already there
  OnlineSetup();
  ~OnlineSetup();
  OnlineSetup(OnlineSetup&&) noexcept;
};

// --client-config FILE (default: DefaultClientConfigPath(), used when it exists).
void AddClientConfigFlag(CLI::App& cli, std::string& path);

// Loads the client settings and, when they name no server, hosts one unless the port is taken.
// `echoServerLog` writes the embedded server's lines to stderr as "server: ...". Throws
// net::ClientConfigError or std::system_error with a message that names what to fix.
// `documentsPath`: the embedded server's cloud documents; empty: it keeps none.
OnlineSetup PrepareOnline(const std::string& clientConfigPath, bool echoServerLog, const std::string& documentsPath = {});

}  // namespace coil
