/*
 * Decides where the process goes online and returns the result with what must stay alive for it.
 * Settings that name a server end the work early; otherwise a server may be hosted in this process
 * on the configured port.
 */
#include "app/online_setup.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "core/log_writer.h"

namespace coil {

// Defined here because the header only forward-declares LogWriter, and unique_ptr needs the
// complete type to delete it.
OnlineSetup::OnlineSetup() = default;
OnlineSetup::~OnlineSetup() = default;
OnlineSetup::OnlineSetup(OnlineSetup&&) noexcept = default;

void AddClientConfigFlag(CLI::App& cli, std::string& path) {
  cli.add_option("--client-config", path,
                 "JSON file naming the online server and app key (default " + net::DefaultClientConfigPath().string() +
                     " if it exists; $COILRUSH_SERVER and $COILRUSH_APP_KEY win; none: a server hosted here on 127.0.0.1:7350)");
}

OnlineSetup PrepareOnline(const std::string& clientConfigPath, bool echoServerLog, const std::string& documentsPath) {
  OnlineSetup setup;
  net::ClientConfigSources sources;
  sources.file = clientConfigPath.empty() ? net::DefaultClientConfigPath() : std::filesystem::path(clientConfigPath);
  sources.fileRequired = !clientConfigPath.empty();
  setup.config = net::LoadClientConfig(sources);
  if (setup.config.serverGiven) return setup;
  net::EmbeddedServer::Log log;
  if (echoServerLog) {
    setup.serverLog = std::make_unique<server::LogWriter>(STDERR_FILENO);
    // The bare pointer survives moves of setup, since the LogWriter itself stays where it is.
    // Members are destroyed in reverse order, so embedded goes before the writer it logs to.
    log = [writer = setup.serverLog.get()](std::string_view line) { writer->Write("server: " + std::string(line)); };
  }
  setup.embedded = net::EmbeddedServer::HostIfFree(setup.config.settings.port, std::move(log), documentsPath);
  return setup;
}

}  // namespace coil
