/*
 * Writes settings to a SQLite file in a temporary folder and checks that they are still there
 * after a reopen and after the process is killed. Further cases cover values read as the wrong
 * kind, the hook that runs after each commit, and files that cannot be opened or hold something
 * else. The tests confirm what was stored by opening the same path again, so the file and not the
 * object's memory is what counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "engine/store/settings_store.h"

namespace coil {
namespace {

struct TempProfile : ::testing::Test {
  // The process id and the test's name keep folders apart when tests run in parallel processes.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("coilrush-store-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string path = (dir / "profile.db").string();
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(TempProfile, ValuesOfEveryKindSurviveAReopen) {
  {
    // The first store lives in an inner scope, so it is closed before the second one opens the
    // file.
    SettingsStore store(path);
    store.SetInt("TotalCoins", 1250);
    store.SetFloat("volume", 0.5f);
    store.SetString("guest_name", "Guest_1234");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
  }
  SettingsStore store(path);
  EXPECT_EQ(store.GetInt("TotalCoins"), 1250);
  EXPECT_FLOAT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_EQ(store.GetString("guest_name"), "Guest_1234");
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_EQ(store.GetInt("gone", -1), -1);
}

TEST_F(TempProfile, AKeyReadAsTheWrongKindGivesTheDefault) {
  SettingsStore store(path);
  store.SetString("avatar_id_v2", "three");
  EXPECT_TRUE(store.HasKey("avatar_id_v2"));
  // A mismatched read gives the default and leaves the stored value alone; a write of another kind
  // replaces both value and kind.
  EXPECT_EQ(store.GetInt("avatar_id_v2", -1), -1);
  store.SetInt("avatar_id_v2", 3);
  EXPECT_EQ(store.GetString("avatar_id_v2", "none"), "none");
  EXPECT_EQ(store.GetInt("avatar_id_v2", -1), 3);
}

TEST_F(TempProfile, AWriteSurvivesTheProcessBeingKilledRightAfterItReturns) {
  // The write happens in a forked child so that only the child dies, and the parent lives on to
  // read the file.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore store(path);
    // The store has no chance to flush after this call, so the value must be in the file by the
    // time SetInt returns.
    store.SetInt("TotalCoins", 777);
    ::kill(::getpid(), SIGKILL);  // no destructors, no close
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Holds only if a signal ended the child. An ordinary exit would have left the kill untested, so
  // the test stops here in that case.
  ASSERT_TRUE(WIFSIGNALED(status));
  SettingsStore store(path);
  EXPECT_EQ(store.GetInt("TotalCoins"), 777);
}

// The browser keeps the file in memory and copies it out from the hook: the copy it makes must
// already hold the write, and a failed copy is reported rather than passed over.
TEST_F(TempProfile, TheCommitHookSeesEachWriteCommittedAndAFailedCopyIsReported) {
  std::vector<std::string> errors;
  SettingsStore store(path, [&](const std::string& e) { errors.push_back(e); });
  std::vector<int> seen;
  bool copies = true;
  // The hook's result says whether the copy succeeded. The lambda reads copies by reference, so
  // the test can make later copies fail without setting a new hook.
  store.SetCommitHook([&] {
    SettingsStore reader(path);  // another connection reads what is committed, nothing else
    seen.push_back(reader.GetInt("TotalCoins", -1));
    return copies;
  });
  store.SetInt("TotalCoins", 40);
  store.DeleteKey("TotalCoins");
  store.SetInt("TotalCoins", 90);
  // A deletion counts as a write too: the reader finds 40, then no key and so its default of -1,
  // then 90.
  EXPECT_EQ(seen, (std::vector<int>{40, -1, 90}));
  EXPECT_TRUE(errors.empty());
  copies = false;
  store.DeleteAll();
  // The hook still ran and saw the keys gone, so the failed copy is reported but does not undo the
  // deletion.
  EXPECT_EQ(seen.back(), -1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], ::testing::HasSubstr("may be gone after a restart"));
}

TEST_F(TempProfile, AStoreThatCannotBeOpenedNamesTheFile) {
  try {
    // The folder does not exist and the store does not create it, so opening must fail.
    SettingsStore store((dir / "missing-folder" / "profile.db").string());
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing-folder"), std::string::npos);
  }
}

// Files a store cannot use: opening fails with the file's name and what is wrong with it,
// rather than a crash or a store that silently reads nothing and loses every write.
TEST_F(TempProfile, AFileThatIsNotOurStoreIsRefusedByName) {
  // The sql builds the file with plain SQLite, and reason is a part of the message that opening it
  // must give.
  struct Case {
    const char* what;
    const char* sql;
    const char* reason;
  };
  // SQLite lets a TEXT PRIMARY KEY hold NULL unless the column is also declared NOT NULL, which is
  // how the first case gets its row without a key.
  const Case cases[] = {
      {"a row with no key",
       "CREATE TABLE settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
       "INSERT INTO settings VALUES ('TotalCoins', 0, 5), (NULL, 0, 1);",
       "has no key"},
      {"another program's settings table", "CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES ('a', 'b');",
       "(name, data) instead of (key, kind, value)"},
      {"a settings view", "CREATE TABLE t (x); CREATE VIEW settings AS SELECT x FROM t;", "(x) instead of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the previous case's file would remain, and creating settings again would fail.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
      SettingsStore store(path);
      // Records the failure and goes on, so one accepted file does not hide the results of the
      // others.
      ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("'" + path + "'"));
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.reason));
    }
  }
}

}  // namespace
}  // namespace coil
