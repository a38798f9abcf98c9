/*
 * Prepares a desktop phone for logging in: declares the flags, derives a device identity and fills
 * the ServiceHub. AddLoginFlags must run before parsing and InstallLoginServices after it, since
 * the second reads what parsing left in LoginFlags. The cloud database and the clock are installed
 * whatever the flags say; the social network needs a profile.
 */
#include "app/login_setup.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "backends/local/social_install.h"
#include "backends/net/cloud_database_client.h"
#include "backends/net/sntp_clock.h"
#include "engine/app/app.h"
#include "services/service_hub.h"

namespace coil {

namespace fs = std::filesystem;

namespace {

// The starting state can be passed in, so the same text can give a second, different hash. The
// cast keeps bytes above 127 from being sign-extended into the upper bits.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t h = 14695981039346656037ULL) {
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h;
}

// Zero-padded to 16 digits, so 255 gives 00000000000000ff; the 17th char is the terminator.
std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string MachineId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in && std::getline(in, id) && !id.empty()) return id;
  }
  return "no-machine-id";
}

}  // namespace

fs::path DefaultDocumentsFile() {
  // A variable that is set but empty counts as unset.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "coilrush" / "documents.db";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "coilrush" / "documents.db";
  }
  return fs::path("coilrush-documents.db");
}

void AddLoginFlags(CLI::App& cli, LoginFlags& flags) {
  // Set before the option is added, because capture_default_str takes the default from the current
  // value.
  flags.documents = DefaultDocumentsFile().string();
  cli.add_option("--social-profile", flags.socialProfile,
                 "JSON file of the local social network (the player's id, names, picture; docs/social.md); "
                 "none: the social login fails and the guest button remains");
  cli.add_option("--time-server", flags.timeServer,
                 "SNTP server of the internet clock, HOST or HOST:PORT (default none: no daily rewards)");
  cli.add_option("--documents", flags.documents, "the cloud documents of the server hosted here (made if missing)")
      ->capture_default_str();
}

DeviceInfo DesktopDevice(const fs::path& profile) {
  std::error_code ec;
  // Made absolute so that a relative profile path does not give a new identifier in each working
  // directory; if that fails, the path is hashed as given.
  const fs::path absolute = fs::absolute(profile, ec);
  const std::string salted = "coilrush-device\n" + MachineId() + "\n" + (ec ? profile : absolute).string();
  DeviceInfo device;
  // Two 64-bit hashes with different starting states make 32 hex digits.
  device.uniqueIdentifier = Hex(Fnv1a(salted)) + Hex(Fnv1a(salted, Fnv1a("second half")));
  device.model = "Desktop";
  device.graphicsDeviceId = "0";
  return device;
}

void InstallLoginServices(App& app, const LoginFlags& flags, const net::ClientSettings& server) {
  ServiceHub& hub = app.Shared<ServiceHub>();
  if (!flags.socialProfile.empty()) {
    platform::Secret token;
    if (const char* t = std::getenv("COILRUSH_SOCIAL_TOKEN"); t && *t) token = platform::Secret(t);
    local::InstallLocalSocial(app, local::LoadSocialProfile(flags.socialProfile), std::move(token));
  } else {
    app.log().Log("Social login: no social profile configured (--social-profile), so only the guest button leads in");
  }

  hub.cloudDatabase = std::make_unique<net::CloudDatabaseClient>(server);

  net::SntpSettings sntp;
  if (!flags.timeServer.empty()) {
    const std::string& text = flags.timeServer;
    const size_t colon = text.rfind(':');
    sntp.host = text.substr(0, colon);
    if (colon != std::string::npos) {
      const std::string port = text.substr(colon + 1);
      char* end = nullptr;
      const long value = std::strtol(port.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so 123x leaves end on the x and is
      // refused.
      if (port.empty() || *end != '\0' || value < 1 || value > 65535) {
        throw std::runtime_error("--time-server " + text + ": the port must be a number from 1 to 65535");
      }
      sntp.port = static_cast<std::uint16_t>(value);
    }
    if (sntp.host.empty()) throw std::runtime_error("--time-server " + text + " names no host");
  }
  sntp.log = [&app](std::string_view line) { app.log().Log(std::string(line)); };
  auto clock = std::make_unique<net::SntpClock>(std::move(sntp));
  // Registered by reference before the hub takes ownership; moving the unique_ptr leaves the clock
  // itself at the same address.
  app.AddService(*clock);
  hub.internetClock = std::move(clock);
}

}  // namespace coil
