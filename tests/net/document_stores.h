#pragma once

// The two stores coilrush-server keeps documents in, each made fresh for one test: a SQLite file
// in a temporary folder, or a throwaway PostgreSQL cluster (support/throwaway_postgres.h).

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <memory>
#include <string>

#include "support/throwaway_postgres.h"

namespace coil::net::testing {

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreKindName(StoreKind kind) { return kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL"; }

class TestStore {
 public:
  explicit TestStore(StoreKind kind) : kind_(kind) {
    static std::atomic<int> made{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("coilrush-store-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (kind_ == StoreKind::Postgres) cluster_ = std::make_unique<coil::testing::ThrowawayPostgres>(folder_);
  }
  ~TestStore() {
    Release();
    cluster_.reset();
    std::filesystem::remove_all(folder_);
  }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  // The --documents argument.
  std::string Where() const {
    if (kind_ == StoreKind::Sqlite) return (folder_ / "documents.db").string();
    return cluster_->Url();
  }
  StoreKind Kind() const { return kind_; }

  // Takes the store's write lock from outside, as another busy writer would, so the server's
  // requests wait; until Release. (SQLite gives up waiting after 5 s.)
  void Hold() {
    if (kind_ == StoreKind::Sqlite) {
      ASSERT_EQ(sqlite3_open(Where().c_str(), &sqlite_), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(sqlite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
      pg_ = PQconnectdb(Where().c_str());
      ASSERT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
      Exec("BEGIN; LOCK TABLE coilrush_documents IN ACCESS EXCLUSIVE MODE");
    }
  }
  void Release() {
    if (sqlite_) {
      sqlite3_exec(sqlite_, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(sqlite_);
      sqlite_ = nullptr;
    }
    if (pg_) {
      Exec("COMMIT");
      PQfinish(pg_);
      pg_ = nullptr;
    }
  }

  // Before the server starts: a document as a server of before owners wrote it (no owner), with
  // one integer field. A SQLite store is then a file of that older format.
  void PlantUnowned(const std::string& collection, const std::string& id, const std::string& field, int64_t value) {
    if (kind_ == StoreKind::Sqlite) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(Where().c_str(), &db), SQLITE_OK);
      const char* schema =
          "PRAGMA journal_mode=WAL; CREATE TABLE documents (collection TEXT NOT NULL, id TEXT NOT NULL,"
          " PRIMARY KEY (collection, id)) WITHOUT ROWID; CREATE TABLE fields (collection TEXT NOT NULL, id TEXT NOT NULL,"
          " name TEXT NOT NULL, kind INTEGER NOT NULL, value, PRIMARY KEY (collection, id, name)) WITHOUT ROWID;"
          " PRAGMA user_version=1;";
      EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      auto insert = [&](const char* sql, bool withField) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_bind_text(s, 1, collection.data(), static_cast<int>(collection.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        if (withField) {
          sqlite3_bind_text(s, 3, field.data(), static_cast<int>(field.size()), SQLITE_STATIC);
          sqlite3_bind_int64(s, 4, value);
        }
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(s);
      };
      insert("INSERT INTO documents VALUES (?1, ?2)", false);
      insert("INSERT INTO fields VALUES (?1, ?2, ?3, 2, ?4)", true);
      sqlite3_close(db);
      return;
    }
    pg_ = PQconnectdb(Where().c_str());
    ASSERT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
    Exec("CREATE TABLE IF NOT EXISTS coilrush_documents (collection bytea NOT NULL, id bytea NOT NULL,"
         " owner bytea, fields bytea NOT NULL, PRIMARY KEY (collection, id))");
    // The fields value: a count, then per field its name, kind 2 (integer) and 8 bytes, big-endian.
    std::string blob;
    auto u32 = [&](uint32_t v) { for (int s = 24; s >= 0; s -= 8) blob.push_back(static_cast<char>(v >> s)); };
    u32(1);
    u32(static_cast<uint32_t>(field.size()));
    blob += field;
    blob.push_back(2);
    for (int s = 56; s >= 0; s -= 8) blob.push_back(static_cast<char>(static_cast<uint64_t>(value) >> s));
    const char* values[] = {collection.data(), id.data(), blob.data()};
    const int lengths[] = {static_cast<int>(collection.size()), static_cast<int>(id.size()), static_cast<int>(blob.size())};
    const int formats[] = {1, 1, 1};
    PGresult* r = PQexecParams(pg_, "INSERT INTO coilrush_documents VALUES ($1::bytea, $2::bytea, NULL, $3::bytea)", 3,
                               nullptr, values, lengths, formats, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(pg_);
    PQclear(r);
    PQfinish(pg_);
    pg_ = nullptr;
  }

  // Whether a PostgreSQL server is installed here; CI must have one (build.sh installs it).
  static bool PostgresInstalled() { return coil::testing::ThrowawayPostgres::Installed(); }

 private:
  void Exec(const char* sql) {
    PGresult* r = PQexec(pg_, sql);
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(pg_);
    PQclear(r);
  }

  StoreKind kind_;
  std::filesystem::path folder_;
  std::unique_ptr<coil::testing::ThrowawayPostgres> cluster_;
  sqlite3* sqlite_ = nullptr;
  PGconn* pg_ = nullptr;
};

// For suites run over both stores: the PostgreSQL rows are skipped where no PostgreSQL server is
// installed, except in CI, where that is a failure.
#define COILRUSH_NEED_STORE(kind)                                                                   \
  do {                                                                                              \
    if ((kind) == ::coil::net::testing::StoreKind::Postgres && !::coil::net::testing::TestStore::PostgresInstalled()) { \
      const char* ci = std::getenv("CI");                                                            \
      if (ci && std::string(ci) == "true") FAIL() << "no PostgreSQL server installed (build.sh installs postgresql)"; \
      GTEST_SKIP() << "no PostgreSQL server installed (apt-get install postgresql)";                 \
    }                                                                                               \
  } while (false)

}  // namespace coil::net::testing
