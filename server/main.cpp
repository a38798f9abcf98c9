// coilrush-server: the room service of online play, and with --web the browser build's page. Settings come from defaults, then a JSON
// config file, then the environment, then the command line; docs/server.md lists them.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>

#include "core/log_writer.h"
#include "app/settings_sources.h"
#include "cluster/redis_room_directory.h"
#include "core/room_server.h"
#include "docs/document_store.h"
#include "web/web_front.h"

namespace {

using namespace coil::server;

// Exit code of a setting that cannot be used, as for a bad command line.
constexpr int SETTINGS_ERROR = 2;

}  // namespace

// Runs in two stages. The first turns the command line, config file and environment into one
// ServerSettings, and a setting that cannot be used ends with code 2. The second builds and runs
// the server, and any standard exception there ends with code 1. A server that stops normally
// returns 0.
int main(int argc, char** argv) {
  CLI::App app{"coilrush-server: rooms, matchmaking and buffered remote calls for Coil Rush online play"};
  // Kept apart from the settings filled in below, so the help text shows built-in values and not
  // what a file or variable has changed.
  const ServerSettings defaults;
  std::string configPath;
  std::string keyFile;
  std::string address;
  app.add_option("--config", configPath, "JSON settings file (keys as in docs/server.md)");
  auto* addressOption = app.add_option("--address", address, "IP address to listen on")->default_str(defaults.address);
  auto* key = app.add_option("--app-key-file", keyFile,
                             "file whose first line is the app key (else $COILRUSH_APP_KEY; none: loopback-only local play)");
  std::string documents;
  auto* documentsOption = app.add_option("--documents", documents,
                                         "the cloud document service's SQLite file (made if missing) or postgresql:// URL; none: no documents");
  std::string webDir;
  auto* webOption = app.add_option("--web", webDir,
                                   "folder of the browser build to serve on the same port (HTTP and WebSocket at /ws)");
  std::string directory;
  auto* directoryOption = app.add_option("--directory", directory,
                                         "redis://HOST:PORT: join the cluster of nodes that share this room directory");
  std::string nodeAddress;
  auto* nodeAddressOption = app.add_option("--node-address", nodeAddress,
                                           "HOST:PORT where phones reach this node (default: the listening one)");
  // Numbers are taken as text and checked by the same rules as the config file's.
  std::deque<std::pair<const SettingInfo*, std::string>> numbers;
  std::vector<std::pair<const SettingInfo*, CLI::Option*>> numberOptions;
  for (const SettingInfo& info : NumericSettings()) {
    // CLI11 keeps a reference to `text` and writes to it while parsing. A deque leaves its
    // elements in place as it grows; a vector would move them and leave earlier options writing to
    // dead strings.
    auto& [setting, text] = numbers.emplace_back(&info, std::string());
    const std::string range = " [" + std::to_string(static_cast<long long>(info.min)) + ".." +
                              std::to_string(static_cast<long long>(info.max)) + "]";
    auto* option = app.add_option(std::string(info.flag), text, std::string(info.help) + range);
    std::ostringstream shown;
    // The stream's default of 6 digits would show a floating-point 1048576 as 1.04858e+06.
    shown.precision(15);
    shown << info.get(defaults);
    option->default_str(shown.str())->type_name("NUMBER");
    numberOptions.emplace_back(setting, option);
  }
  // The macro returns from main on a bad command line and on --help, so nothing below runs then.
  // Every option must be registered before this point.
  CLI11_PARSE(app, argc, argv);

  // A log reader that went away must not kill the server: writes then fail with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit must fail the write that passes it, as a full disk does, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);

  ServerSettings settings;
  try {
    // Each later line overwrites what an earlier one set, so the order of these lines is the
    // precedence of the sources.
    if (!configPath.empty()) ApplyConfigFile(settings, configPath);
    // A variable that is set but empty counts as unset and leaves the file's key in place.
    if (const char* env = std::getenv("COILRUSH_APP_KEY"); env && *env) settings.appKey = env;
    // count() tells whether the option was given. Without the test, the empty variable of an
    // absent option would wipe out the file's value.
    if (addressOption->count()) settings.address = address;
    if (key->count()) settings.appKey = ReadKeyFile(keyFile);
    if (documentsOption->count()) settings.documentsPath = documents;
    if (webOption->count()) settings.webDir = webDir;
    if (directoryOption->count()) settings.directory = directory;
    if (nodeAddressOption->count()) settings.nodeAddress = nodeAddress;
    for (size_t i = 0; i < numberOptions.size(); ++i) {
      // numbers and numberOptions are filled in the same loop, so index i means the same setting
      // in both.
      if (numberOptions[i].second->count()) ApplyText(settings, *numbers[i].first, numbers[i].second);
    }
    // Checked once all sources are merged, so a bad value that a later source replaced does no
    // harm.
    if (std::string error = CheckSettings(settings); !error.empty()) throw SettingsError(error);
    // With an error_code a failed lookup gives false instead of a filesystem_error, which the
    // handler below would not catch.
    if (std::error_code ec; !settings.webDir.empty() && !std::filesystem::is_directory(settings.webDir, ec)) {
      throw SettingsError("setting webDir (--web) must be a folder, not " + settings.webDir);
    }
  } catch (const SettingsError& e) {
    std::cerr << "coilrush-server: " << e.what() << '\n';
    return SETTINGS_ERROR;
  }

  try {
    // Declared first and so destroyed last: the log lambda refers to it, and the directory, server
    // and web front are all given that lambda.
    LogWriter logWriter(STDOUT_FILENO);
    auto log = [&](std::string_view line) { logWriter.Write(line); };
    std::unique_ptr<RoomDirectory> directory;
    if (!settings.directory.empty()) directory = std::make_unique<RedisRoomDirectory>(settings, IoThreadCount(settings), log);
    RoomServer server(settings, log, std::move(directory));
    // Comes before the web front starts and before Address and Port are read for the log.
    server.Listen();
    // Declared after the server it is built on, so it is destroyed before it.
    std::optional<web::WebFront> webFront;
    if (!settings.webDir.empty()) {
      webFront.emplace(settings, server, log);
      webFront->Start();
    }
    if (settings.appKey.empty()) std::cerr << "no app key configured: local play only (any key accepted)\n";
    if (!settings.documentsPath.empty()) log("documents in " + StoreName(settings.documentsPath));
    const std::string where = server.Address() + ":" + std::to_string(server.Port());
    log("listening on " + where);
    if (webFront) log("web page at http://" + where + "/");
    server.Run(true);
    // The web front is stopped here, while the server object still exists.
    if (webFront) webFront->Stop();
    log("stopped");
  } catch (const std::exception& e) {
    std::cerr << "coilrush-server: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
