#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/messages.h"

struct sqlite3;

namespace coil::server {

// Documents by collection and id in one SQLite file (WAL, synchronous FULL): a committed write
// survives a crash of the process or the machine. Not thread-safe: one owner thread.
class DocumentStore {
 public:
  // Opens or creates the file; throws std::runtime_error naming the file when it cannot, or
  // when the file is another program's database.
  explicit DocumentStore(const std::string& path);
  ~DocumentStore();
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  // A batch of reads and writes, durable at Commit. Errors throw std::runtime_error.
  void Begin();
  void Commit();
  void Rollback() noexcept;

  // Nothing when no such document.
  std::optional<net::DocumentFields> Read(std::string_view collection, std::string_view id);
  // Replaces the whole document, creating it when missing.
  void Write(std::string_view collection, std::string_view id, const net::DocumentFields& fields);

 private:
  void Exec(const char* sql);

  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace coil::server
