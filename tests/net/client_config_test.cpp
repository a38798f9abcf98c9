/*
 * Loads the client configuration from small JSON files and a made-up environment, and checks the
 * resulting server address, key and store link. Each test writes its files to a temporary folder
 * and hands the loader a lookup function in place of the process environment, so the machine's own
 * settings don't matter. Bad input has to raise ClientConfigError with a message that helps to fix
 * it and doesn't reveal the key.
 */
#include "backends/net/client_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>

namespace coil::net {
namespace {

namespace fs = std::filesystem;

constexpr const char* KEY = "s3cret-app-key";

struct ConfigCase {
  const char* name;
  std::optional<std::string> file;  // the config file's text; none: no file
  std::map<std::string, std::string> env;
  std::string host;
  uint16_t port;
  std::string appKey;
  // Tells a server named by the file or the environment from the built-in default address.
  bool serverGiven;
};

class ClientConfigTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folders.
  ClientConfigTest() : dir(fs::temp_directory_path() / ("coilrush-client-config-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~ClientConfigTest() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  ClientConfigSources Sources(fs::path file, std::map<std::string, std::string> env = {}) {
    ClientConfigSources s;
    s.file = std::move(file);
    // The pointer handed out refers to held, so it is good until the next lookup that finds a
    // name. The function also captures the fixture and can't be used after it is gone.
    s.getenv = [this, env = std::move(env)](const char* name) -> const char* {
      auto found = env.find(name);
      if (found == env.end()) return nullptr;
      held = found->second;
      return held.c_str();
    };
    return s;
  }

  fs::path dir;
  std::string held;
};

TEST_F(ClientConfigTest, FileAndEnvironmentInOrder) {
  // The environment wins over the file, and a missing port becomes 7350. A v6 address needs
  // brackets, which are stripped: "[::1]:7400" gives host "::1" and port 7400.
  const ConfigCase cases[] = {
      {"nothing", std::nullopt, {}, "127.0.0.1", 7350, "", false},
      {"file", R"({"server": "rooms.example.org:9000", "appKey": "k1"})", {}, "rooms.example.org", 9000, "k1", true},
      {"host without port", R"({"server": "rooms.example.org"})", {}, "rooms.example.org", 7350, "", true},
      {"v6", R"({"server": "[::1]:7400"})", {}, "::1", 7400, "", true},
      {"key only", R"({"appKey": "k1"})", {}, "127.0.0.1", 7350, "k1", false},
      {"environment wins",
       R"({"server": "a.example:1", "appKey": "k1"})",
       {{"COILRUSH_SERVER", "b.example:2"}, {"COILRUSH_APP_KEY", "k2"}},
       "b.example", 2, "k2", true},
      {"environment alone", std::nullopt, {{"COILRUSH_SERVER", "10.0.0.5"}}, "10.0.0.5", 7350, "", true},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.file ? Write("client.json", *c.file) : dir / "absent.json";
    const ClientConfig config = LoadClientConfig(Sources(file, c.env));
    EXPECT_EQ(config.settings.host, c.host);
    EXPECT_EQ(config.settings.port, c.port);
    EXPECT_EQ(config.settings.appKey, c.appKey);
    EXPECT_EQ(config.serverGiven, c.serverGiven);
    // Rows without a file get here too; removing a path that doesn't exist is no error.
    fs::remove(dir / "client.json");
  }
}

TEST_F(ClientConfigTest, KeyFileWithWindowsLineEnds) {
  // The key is the first line without its carriage return; a "\r" left on it would make the
  // comparison fail.
  const fs::path key = Write("key.txt", std::string(KEY) + "\r\nsecond line\r\n");
  const fs::path file = Write("client.json", R"({"appKeyFile": ")" + key.string() + R"("})");
  EXPECT_EQ(LoadClientConfig(Sources(file)).settings.appKey, KEY);
}

TEST_F(ClientConfigTest, BadSettingsNameWhatToFixAndNeverTheKey) {
  struct BadCase {
    const char* text;
    const char* says;
  };
  const std::string key = KEY;
  // The first three rows carry the key beside a wrong type, broken syntax and a misspelt name,
  // where a message quoting its input would give the key away.
  const BadCase cases[] = {
      {"{\"appKey\": \"s3cret-app-key\", \"server\": 12}", "setting server must be a string"},
      {"{\"appKey\": \"s3cret-app-key\" \"server\"}", "not valid JSON"},
      {"{\"appKey\": \"s3cret-app-key\", \"sever\": \"x\"}", "unknown setting sever"},
      {"{\"server\": \"host:70000\"}", "port must be a number from 1 to 65535"},
      {"{\"server\": \"host:\"}", "port after : is missing"},
      {"{\"server\": \"::1\"}", "[address]:port"},
      {"{\"server\": \":7350\"}", "names no host"},
      {"[1, 2]", "one JSON object"},
      {"{\"appKeyFile\": \"/nonexistent/key\"}", "cannot read app key file /nonexistent/key"},
      // The resolver would read only "127.0.0.1".
      {"{\"server\": \"127.0.0.1\\u0000.example.org:7350\"}", "server address holds a control character"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path file = Write("client.json", c.text);
    try {
      LoadClientConfig(Sources(file));
      // Records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const ClientConfigError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      // The message has to name the file as well as the problem, so the reader knows where to
      // look.
      EXPECT_NE(what.find(file.string()), std::string::npos) << what;
      EXPECT_EQ(what.find(key), std::string::npos) << what;
    }
  }
}

TEST_F(ClientConfigTest, TheFileMayCarryTheStoreLink) {
  EXPECT_EQ(LoadClientConfig(Sources(Write("client.json", R"({"storeLink": "https://example.test/c"})"))).storeLink,
            "https://example.test/c");
  // A missing file leaves the link empty and raises no error.
  EXPECT_EQ(LoadClientConfig(Sources(dir / "absent.json")).storeLink, "");
}

TEST_F(ClientConfigTest, NamedFileMustExistDefaultMayNot) {
  ClientConfigSources sources = Sources(dir / "missing.json");
  EXPECT_NO_THROW(LoadClientConfig(sources));
  sources.fileRequired = true;
  EXPECT_THROW(LoadClientConfig(sources), ClientConfigError);
  // The path exists but is a folder, so a check for existence alone would not be enough. The new
  // Sources value also drops fileRequired, which is why it is set again.
  sources = Sources(dir);
  sources.fileRequired = true;
  EXPECT_THROW(LoadClientConfig(sources), ClientConfigError) << "a folder is no config file";
  // No file is involved here: port 0 from the environment is below the lowest port allowed and has
  // to be refused just as it would be in a file.
  sources = Sources({}, {{"COILRUSH_SERVER", "host:0"}});
  EXPECT_THROW(LoadClientConfig(sources), ClientConfigError);
}

}  // namespace
}  // namespace coil::net
