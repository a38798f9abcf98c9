#pragma once

#include <filesystem>
#include <string>

#include "backends/net/client_settings.h"
#include "engine/app/device.h"

namespace CLI {
class App;
}

namespace coil {

class App;

// The desktop's social login, cloud save and internet clock settings.
struct LoginFlags {
  std::string socialProfile;  // the local social network's JSON file; empty: no social login
  std::string timeServer;     // SNTP server, HOST or HOST:PORT; empty: no internet clock, no rewards
  std::string documents;      // the embedded server's cloud documents
};

// $XDG_DATA_HOME/coilrush/documents.db, else ~/.local/share/coilrush/documents.db.
std::filesystem::path DefaultDocumentsFile();

// --social-profile, --time-server, --documents. The social network's application access token is
// a secret: it comes from $COILRUSH_SOCIAL_TOKEN only, never from the command line.
void AddLoginFlags(CLI::App& cli, LoginFlags& flags);

// This machine as the game knows it: an identifier made from the machine's id and the profile
// file; neither is readable in it. The cloud save names its document by a random install id now
// and looks under this identifier only once, for a record an older game kept there.
DeviceInfo DesktopDevice(const std::filesystem::path& profile);

// Installs the social network (when a profile is given), the cloud database on `server` and the
// internet clock into the phone, before its first scene. Throws std::runtime_error naming the
// setting at fault.
void InstallLoginServices(App& app, const LoginFlags& flags, const net::ClientSettings& server);

}  // namespace coil
