#pragma once

#include <string>

#include "docs/document_store.h"

struct pg_conn;

namespace coil::server {

// Documents in a PostgreSQL database that several server nodes share: one row per document in
// table coilrush_documents, its fields in one binary value. A batch is one transaction, and
// commits are synchronous, so an answer after Commit survives a crash of either server. A lost
// connection is made again at the next batch.
class PostgresDocumentStore final : public DocumentStore {
 public:
  // Connects and makes the table when missing; throws std::runtime_error naming the database
  // (without its password) when it cannot.
  explicit PostgresDocumentStore(const std::string& url);
  ~PostgresDocumentStore() override;

  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  std::optional<std::string> Owner(std::string_view collection, std::string_view id) override;
  net::DocumentFields Read(std::string_view collection, std::string_view id) override;
  Written Write(std::string_view collection, std::string_view id, std::string_view owner,
                const net::DocumentFields& fields) override;

 private:
  void Prepare();
  void Connect();

  pg_conn* conn_ = nullptr;
  std::string name_;  // for errors: the URL without its password
};

}  // namespace coil::server
