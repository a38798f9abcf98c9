// The player's record through the real document service: a phone saves it under its
// installation's id and secret; a reinstall is a new installation that can read it only with the
// old one's identity restored; a record an older game kept under the device's id is carried over
// once, and is then the carrying installation's alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "backends/headless/headless_runner.h"
#include "backends/net/cloud_database_client.h"
#include "backends/net/net_runtime.h"
#include "engine/app/app.h"
#include "frontend/cloud_firestore.h"
#include "match/currency.h"
#include "frontend/cloud_identity.h"
#include "net/document_stores.h"
#include "net/server_process.h"
#include "scenes/scenes.h"
#include "services/service_hub.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using net::testing::ServerProcess;

constexpr auto PATIENCE = std::chrono::seconds(10);

struct Files {
  fs::path folder = fs::temp_directory_path() / ("cloud-record-" + std::to_string(getpid()));
  Files() {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~Files() { fs::remove_all(folder); }
};

// One installation of the game on the device: its own profile file, the shared device id.
struct Installation {
  Installation(const fs::path& profile, uint16_t port, std::shared_ptr<net::NetRuntime> network,
               const std::function<void(SettingsStore&)>& before = {})
      : runtime(network) {
    AppOptions options;
    options.settingsPath = profile.string();
    options.device = {"device-42", "Desktop", "7"};
    app = std::make_unique<App>(options);
    if (before) before(app->settings());
    net::ClientSettings server;
    server.port = port;
    server.appKey = net::testing::TEST_APP_KEY;
    app->Shared<ServiceHub>().cloudDatabase = std::make_unique<net::CloudDatabaseClient>(server, runtime);
    StartApp(*app);
    runner = std::make_unique<HeadlessRunner>(*app);
    runner->Step();
  }
  // Frames until `done`, waiting for the network between them rather than sleeping.
  bool StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!done()) {
      const uint64_t seen = runtime->EventCount();
      runner->Step();
      if (done()) return true;
      if (!runtime->WaitForEvents(seen, deadline) && std::chrono::steady_clock::now() >= deadline) return false;
    }
    return true;
  }
  int Saved() { return static_cast<int>(app->log().Count("Saved successfully in cloud.")); }

  std::shared_ptr<net::NetRuntime> runtime;
  std::unique_ptr<App> app;
  std::unique_ptr<HeadlessRunner> runner;
};

void DeleteProfile(const fs::path& profile) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(profile.string() + suffix);
}

TEST(CloudRecord, AReinstallReadsTheRecordOnlyWithTheOldInstallationsIdentity) {
  Files files;
  ServerProcess server({"--documents", (files.folder / "documents.db").string()});
  auto network = std::make_shared<net::NetRuntime>();
  std::string installId, secret;
  {
    Installation first(files.folder / "profile.db", server.port, network);
    ASSERT_TRUE(first.StepUntil([&] { return !first.app->Instance<CloudFirestore>()->Downloading(); }));
    EXPECT_FALSE(first.app->Instance<CloudFirestore>()->DataLoaded()) << "no record yet";
    first.app->TapObject("GuestButton");
    Currency(*first.app).AddTotalCoins(5000);
    ASSERT_TRUE(first.StepUntil([&] { return first.Saved() >= 2; })) << "the guest profile's save and the coins'";
    installId = first.app->settings().GetString(CloudIdentity::INSTALL_ID_KEY, "");
    secret = first.app->settings().GetString(CloudIdentity::SECRET_KEY, "");
    EXPECT_EQ(installId.size(), 32u);
    EXPECT_EQ(secret.size(), 64u);
    for (const std::string& line : first.app->log().Last(100000)) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  DeleteProfile(files.folder / "profile.db");
  {
    // A new installation on the same device: a record of its own, none restored.
    Installation fresh(files.folder / "profile.db", server.port, network);
    ASSERT_TRUE(fresh.StepUntil([&] { return !fresh.app->Instance<CloudFirestore>()->Downloading(); }));
    EXPECT_FALSE(fresh.app->Instance<CloudFirestore>()->DataLoaded());
    EXPECT_NE(fresh.app->Instance<CloudFirestore>()->DocumentId(), installId);
    EXPECT_EQ(fresh.app->settings().GetInt("TotalCoins", 0), 0);
  }
  DeleteProfile(files.folder / "profile.db");

  // The old identity back in the settings store, as a phone's backup restores it.
  Installation again(files.folder / "profile.db", server.port, network, [&](SettingsStore& store) {
    store.SetString(CloudIdentity::INSTALL_ID_KEY, installId);
    store.SetString(CloudIdentity::SECRET_KEY, secret);
  });
  ASSERT_TRUE(again.StepUntil([&] { return again.app->Instance<CloudFirestore>()->DataLoaded(); }));
  EXPECT_EQ(again.app->settings().GetInt("TotalCoins", 0), 5000);
  EXPECT_NE(again.app->settings().GetInt("avatar_id_v2", -1), -1) << "the guest profile came back too";
  EXPECT_EQ(again.Saved(), 0) << "restoring uploads nothing";
  server.Terminate();
  EXPECT_FALSE(server.HasLineContaining(secret));
}

TEST(CloudRecord, ARecordUnderTheDeviceIdIsCarriedOverOnceAndThenIsThatInstallationsAlone) {
  Files files;
  net::testing::TestStore store(net::testing::StoreKind::Sqlite);
  store.PlantUnowned("Users", "device-42Desktop7", "TotalCoins", 1234);  // as an older game left it
  ServerProcess server({"--documents", store.Where()});
  auto network = std::make_shared<net::NetRuntime>();
  {
    Installation upgraded(files.folder / "profile.db", server.port, network);
    ASSERT_TRUE(upgraded.StepUntil([&] { return upgraded.app->Instance<CloudFirestore>()->DataLoaded(); }));
    EXPECT_EQ(upgraded.app->settings().GetInt("TotalCoins", 0), 1234);
    ASSERT_TRUE(upgraded.StepUntil([&] {
      return upgraded.Saved() >= 1 && upgraded.app->log().Contains("Cloud record of this device moved to this installation.");
    })) << "copied under the install id, and the device's document claimed";
  }
  DeleteProfile(files.folder / "profile.db");
  // Anyone else who knows the device's id, another installation included, now finds it taken.
  Installation other(files.folder / "profile.db", server.port, network);
  ASSERT_TRUE(other.StepUntil([&] { return !other.app->Instance<CloudFirestore>()->Downloading(); }));
  EXPECT_TRUE(other.app->log().Contains("Cloud record of this device not carried over: this document belongs to another install"));
  EXPECT_FALSE(other.app->Instance<CloudFirestore>()->DataLoaded());
  EXPECT_EQ(other.app->settings().GetInt("TotalCoins", 0), 0);
}

}  // namespace
}  // namespace coil
