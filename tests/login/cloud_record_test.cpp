// The player's record through the real document service: a phone saves it, the profile is
// deleted (the game "uninstalled"), and the next first start on the device brings it back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "backends/headless/headless_runner.h"
#include "backends/net/cloud_database_client.h"
#include "backends/net/net_runtime.h"
#include "engine/app/app.h"
#include "frontend/cloud_firestore.h"
#include "frontend/currency.h"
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
  Installation(const fs::path& profile, uint16_t port, std::shared_ptr<net::NetRuntime> network) : runtime(network) {
    AppOptions options;
    options.settingsPath = profile.string();
    options.device = {"device-42", "Desktop", "7"};
    app = std::make_unique<App>(options);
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

TEST(CloudRecord, DeletingTheProfileAndStartingAgainBringsTheRecordBack) {
  Files files;
  ServerProcess server({"--documents", (files.folder / "documents.db").string()});
  auto network = std::make_shared<net::NetRuntime>();
  {
    Installation first(files.folder / "profile.db", server.port, network);
    ASSERT_TRUE(first.StepUntil([&] { return !first.app->Instance<CloudFirestore>()->Downloading(); }));
    EXPECT_FALSE(first.app->Instance<CloudFirestore>()->DataLoaded()) << "no record yet";
    first.app->TapObject("GuestButton");
    Currency(*first.app).AddTotalCoins(5000);
    ASSERT_TRUE(first.StepUntil([&] { return first.Saved() >= 2; })) << "the guest profile's save and the coins'";
  }
  fs::remove(files.folder / "profile.db");
  fs::remove(files.folder / "profile.db-wal");
  fs::remove(files.folder / "profile.db-shm");

  Installation again(files.folder / "profile.db", server.port, network);
  ASSERT_TRUE(again.StepUntil([&] { return again.app->Instance<CloudFirestore>()->DataLoaded(); }));
  EXPECT_EQ(again.app->settings().GetInt("TotalCoins", 0), 5000);
  EXPECT_NE(again.app->settings().GetInt("avatar_id_v2", -1), -1) << "the guest profile came back too";
  EXPECT_EQ(again.Saved(), 0) << "restoring uploads nothing";
}

}  // namespace
}  // namespace coil
