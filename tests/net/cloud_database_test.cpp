#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <future>
#include <string>

#include "backends/net/cloud_database_client.h"
#include "net/server_process.h"

namespace coil::net {
namespace {

using platform::Fields;
using platform::ReadResult;
using platform::TaskStatus;
using platform::WriteResult;
using testing::ServerProcess;
using testing::TEST_APP_KEY;

constexpr auto ANSWER_WITHIN = std::chrono::seconds(10);
const char* const DEVICE = "device-7f3a9c-Pixel 7-4242";

struct TempFile {
  std::filesystem::path path;
  explicit TempFile(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + ".db")) {
    Remove();
  }
  ~TempFile() { Remove(); }
  void Remove() {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
  }
};

ClientSettings SettingsFor(uint16_t port) {
  ClientSettings s;
  s.port = port;
  s.appKey = TEST_APP_KEY;
  return s;
}

ReadResult Read(CloudDatabaseClient& db, const std::string& id) {
  std::promise<ReadResult> answer;
  auto got = answer.get_future();
  db.GetSnapshot(db.Collection("Users").Document(id), [&answer](ReadResult r) { answer.set_value(std::move(r)); });
  EXPECT_EQ(got.wait_for(ANSWER_WITHIN), std::future_status::ready);
  return got.get();
}

WriteResult Write(CloudDatabaseClient& db, const std::string& id, Fields fields) {
  std::promise<WriteResult> answer;
  auto got = answer.get_future();
  db.Set(db.Collection("Users").Document(id), std::move(fields), [&answer](WriteResult r) { answer.set_value(std::move(r)); });
  EXPECT_EQ(got.wait_for(ANSWER_WITHIN), std::future_status::ready);
  return got.get();
}

const Fields RECORD = {{"TotalCoins", std::int64_t{5000}}, {"RewardTimer", std::string("2026-12-23T08:00:00Z")},
                       {"WelcomeReward", true},           {"Ratio", 0.25},
                       {"Nothing", std::monostate{}}};

TEST(CloudDatabase, WritesWholeDocumentsAndReadsThemBack) {
  TempFile store("documents");
  ServerProcess server({"--documents", store.path.string()});
  CloudDatabaseClient db(SettingsFor(server.port));

  ReadResult missing = Read(db, DEVICE);
  EXPECT_EQ(missing.status, TaskStatus::Done);
  EXPECT_FALSE(missing.snapshot.exists);

  EXPECT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);
  ReadResult back = Read(db, DEVICE);
  ASSERT_EQ(back.status, TaskStatus::Done);
  EXPECT_TRUE(back.snapshot.exists);
  EXPECT_EQ(back.snapshot.fields, RECORD);

  // A write replaces the document: fields it leaves out are gone.
  EXPECT_EQ(Write(db, DEVICE, {{"TotalCoins", std::int64_t{10}}}).status, TaskStatus::Done);
  EXPECT_EQ(Read(db, DEVICE).snapshot.fields, (Fields{{"TotalCoins", std::int64_t{10}}}));
  // Another device's document is its own.
  EXPECT_FALSE(Read(db, "another-device").snapshot.exists);
  // The log never names a device.
  server.Terminate();
  EXPECT_FALSE(server.HasLineContaining("device-7f3a9c"));
  EXPECT_FALSE(server.HasLineContaining("Pixel"));
}

TEST(CloudDatabase, AnAcknowledgedWriteSurvivesTheServerBeingKilled) {
  TempFile store("documents-kill");
  {
    ServerProcess server({"--documents", store.path.string()});
    CloudDatabaseClient db(SettingsFor(server.port));
    ASSERT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Done);
    kill(server.Pid(), SIGKILL);  // no orderly shutdown: only what was committed remains
  }
  ServerProcess restarted({"--documents", store.path.string()});
  CloudDatabaseClient db(SettingsFor(restarted.port));
  ReadResult back = Read(db, DEVICE);
  ASSERT_EQ(back.status, TaskStatus::Done);
  EXPECT_EQ(back.snapshot.fields, RECORD);
}

TEST(CloudDatabase, FailsClearlyWithoutAStoreOrAServer) {
  ServerProcess server;  // no --documents
  CloudDatabaseClient db(SettingsFor(server.port));
  ReadResult read = Read(db, DEVICE);
  EXPECT_EQ(read.status, TaskStatus::Faulted);
  EXPECT_EQ(read.exception, "this server keeps no documents");
  EXPECT_EQ(Write(db, DEVICE, RECORD).status, TaskStatus::Faulted);

  const uint16_t port = server.port;
  server.Terminate();
  CloudDatabaseClient orphan(SettingsFor(port));
  EXPECT_EQ(Write(orphan, DEVICE, RECORD).status, TaskStatus::Faulted);
  // The next request tries a new connection rather than giving up for good.
  EXPECT_EQ(Read(orphan, DEVICE).status, TaskStatus::Faulted);
}

TEST(CloudDatabase, TheServerRefusesAFileThatIsNotAStoreOfItsOwn) {
  TempFile store("not-documents");
  {
    std::FILE* f = std::fopen(store.path.c_str(), "w");
    std::fputs("a text file, not a database", f);
    std::fclose(f);
  }
  const auto result = testing::RunServerToEnd({"--port", "0", "--documents", store.path.string()});
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_NE(result.errors.find(store.path.string()), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace coil::net
