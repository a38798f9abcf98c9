/*
 * Picks the store from the form of `where`: a PostgreSQL URL opens the shared database, and other
 * text is taken as a SQLite file path. StoreName uses the same test.
 */
#include "docs/document_store.h"

#include "docs/postgres_document_store.h"
#include "docs/sqlite_document_store.h"

namespace coil::server {

bool IsPostgresUrl(std::string_view where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::unique_ptr<DocumentStore> OpenDocumentStore(const std::string& where) {
  if (IsPostgresUrl(where)) return std::make_unique<PostgresDocumentStore>(where);
  return std::make_unique<SqliteDocumentStore>(where);
}

std::string StoreName(const std::string& where) {
  if (!IsPostgresUrl(where)) return where;
  std::string url = where.substr(0, where.find('?'));  // options may carry a password too
  const size_t start = url.find("://") + 3;
  const size_t at = url.find('@', start);
  if (at != std::string::npos) {
    // A colon after the @ belongs to a port, so only one before it starts a password: u:p@h
    // becomes u@h.
    const size_t colon = url.find(':', start);
    if (colon != std::string::npos && colon < at) url.erase(colon, at - colon);
  }
  return url;
}

}  // namespace coil::server
