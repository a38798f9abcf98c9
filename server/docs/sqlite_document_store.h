#pragma once

#include <memory>
#include <string>

#include "docs/document_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace coil::server {

// Documents in one SQLite file (WAL, synchronous FULL), one row per field.
class SqliteDocumentStore final : public DocumentStore {
 public:
  // Opens or creates the file; throws std::runtime_error naming the file when it cannot, or
  // when the file is another program's database. Files of the format before owners are
  // upgraded in place.
  explicit SqliteDocumentStore(const std::string& path);
  ~SqliteDocumentStore() override;

  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  std::optional<std::string> Owner(std::string_view collection, std::string_view id) override;
  net::DocumentFields Read(std::string_view collection, std::string_view id) override;
  Written Write(std::string_view collection, std::string_view id, std::string_view owner,
                const net::DocumentFields& fields) override;

 private:
  class Statement;
  void Close();
  void Exec(const char* sql);
  [[noreturn]] void Fail(int rc);

  sqlite3* db_ = nullptr;
  std::string path_;
  // Prepared once: a write is a few steps, not a few compilations.
  std::unique_ptr<Statement> begin_, commit_, owner_, read_, putDocument_, clearFields_, putField_;
};

}  // namespace coil::server
