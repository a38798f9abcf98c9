#pragma once

// A PostgreSQL cluster for one test or benchmark run: initdb in a temporary folder, reachable only
// on a Unix socket there, run as an unprivileged user ("nobody" when we are root, since
// PostgreSQL refuses to run as root), stopped and removed with this object.

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace coil::testing {

class ThrowawayPostgres {
 public:
  // Whether a PostgreSQL server is installed where pg_config said at configure time.
  static bool Installed() { return std::filesystem::exists(std::string(COILRUSH_PG_BINDIR) + "/initdb"); }

  // Throws std::runtime_error naming the command that failed.
  explicit ThrowawayPostgres(const std::filesystem::path& folder) : folder_(folder) {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        throw std::runtime_error("cannot hand " + folder_.string() + " to nobody");
      }
    }
    Run(Bin("initdb") + " -D " + Quoted(folder_ / "data") + " -U coilrush --auth=trust --no-sync --no-locale -E UTF8 >/dev/null");
    Run(Bin("pg_ctl") + " -D " + Quoted(folder_ / "data") + " -l " + Quoted(folder_ / "log") + " -w -o \"-k " +
        folder_.string() + " -c listen_addresses='' -p 5432\" start >/dev/null");
  }
  ~ThrowawayPostgres() {
    const std::string stop = Bin("pg_ctl") + " -D " + Quoted(folder_ / "data") + " -m immediate -w stop >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(stop.c_str());
  }
  ThrowawayPostgres(const ThrowawayPostgres&) = delete;
  ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

  // A libpq URL of its database, as coilrush-server's --documents takes it.
  std::string Url() const { return "postgresql:///postgres?host=" + folder_.string() + "&user=coilrush"; }

 private:
  static std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  static void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
  static std::string Bin(const std::string& program) {
    const std::string path = Quoted(std::string(COILRUSH_PG_BINDIR) + "/" + program);
    return geteuid() == 0 ? "runuser -u nobody -- " + path : path;
  }

  std::filesystem::path folder_;
};

}  // namespace coil::testing
