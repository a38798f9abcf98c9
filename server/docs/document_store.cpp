#include "docs/document_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace coil::server {

namespace {

// Stored in PRAGMA user_version, so a file of another program (or a later format) is refused.
constexpr int FORMAT = 1;

enum Kind : int { KIND_NIL = 0, KIND_BOOL = 1, KIND_INT = 2, KIND_DOUBLE = 3, KIND_TEXT = 4 };

// One prepared statement, finalised on every path out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Text(int at, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  void Int(int at, sqlite3_int64 v) { Check(sqlite3_bind_int64(stmt_, at, v)); }
  void Double(int at, double v) { Check(sqlite3_bind_double(stmt_, at, v)); }
  void Null(int at) { Check(sqlite3_bind_null(stmt_, at)); }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(sqlite3_errmsg(db_));
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* Raw() { return stmt_; }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int at) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, at));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, at))) : std::string();
}

}  // namespace

DocumentStore::DocumentStore(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the document store " + path + ": " + why);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    int version = -1;
    {
      Statement s(db_, "PRAGMA user_version");
      if (s.Step()) version = sqlite3_column_int(s.Raw(), 0);
    }
    if (version != 0 && version != FORMAT) {
      throw std::runtime_error("not a document store of this server (format " + std::to_string(version) + ")");
    }
    {
      Statement s(db_, "PRAGMA journal_mode=WAL");
      if (!s.Step() || ColumnText(s.Raw(), 0) != "wal") throw std::runtime_error("the file system does not allow a write-ahead log");
    }
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, id TEXT NOT NULL,"
         " PRIMARY KEY (collection, id)) WITHOUT ROWID");
    Exec("CREATE TABLE IF NOT EXISTS fields (collection TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL,"
         " kind INTEGER NOT NULL, value, PRIMARY KEY (collection, id, name)) WITHOUT ROWID");
    Exec("PRAGMA user_version=1");
  } catch (const std::exception& e) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot use the document store " + path + ": " + e.what());
  }
}

DocumentStore::~DocumentStore() { sqlite3_close(db_); }

void DocumentStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error(why);
  }
}

void DocumentStore::Begin() { Exec("BEGIN IMMEDIATE"); }
void DocumentStore::Commit() { Exec("COMMIT"); }
void DocumentStore::Rollback() noexcept {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<net::DocumentFields> DocumentStore::Read(std::string_view collection, std::string_view id) {
  {
    Statement exists(db_, "SELECT 1 FROM documents WHERE collection = ?1 AND id = ?2");
    exists.Text(1, collection);
    exists.Text(2, id);
    if (!exists.Step()) return std::nullopt;
  }
  Statement s(db_, "SELECT name, kind, value FROM fields WHERE collection = ?1 AND id = ?2");
  s.Text(1, collection);
  s.Text(2, id);
  net::DocumentFields fields;
  while (s.Step()) {
    sqlite3_stmt* row = s.Raw();
    net::DocumentValue value;
    switch (sqlite3_column_int(row, 1)) {
      case KIND_BOOL: value = sqlite3_column_int64(row, 2) != 0; break;
      case KIND_INT: value = static_cast<int64_t>(sqlite3_column_int64(row, 2)); break;
      case KIND_DOUBLE: value = sqlite3_column_double(row, 2); break;
      case KIND_TEXT: value = ColumnText(row, 2); break;
      default: break;
    }
    fields.emplace(ColumnText(row, 0), std::move(value));
  }
  return fields;
}

void DocumentStore::Write(std::string_view collection, std::string_view id, const net::DocumentFields& fields) {
  {
    Statement doc(db_, "INSERT OR IGNORE INTO documents (collection, id) VALUES (?1, ?2)");
    doc.Text(1, collection);
    doc.Text(2, id);
    doc.Step();
  }
  {
    Statement clear(db_, "DELETE FROM fields WHERE collection = ?1 AND id = ?2");
    clear.Text(1, collection);
    clear.Text(2, id);
    clear.Step();
  }
  Statement put(db_, "INSERT INTO fields (collection, id, name, kind, value) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const auto& [name, value] : fields) {
    put.Reset();
    put.Text(1, collection);
    put.Text(2, id);
    put.Text(3, name);
    if (const bool* b = std::get_if<bool>(&value)) {
      put.Int(4, KIND_BOOL);
      put.Int(5, *b ? 1 : 0);
    } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
      put.Int(4, KIND_INT);
      put.Int(5, *i);
    } else if (const double* d = std::get_if<double>(&value)) {
      put.Int(4, KIND_DOUBLE);
      put.Double(5, *d);
    } else if (const std::string* t = std::get_if<std::string>(&value)) {
      put.Int(4, KIND_TEXT);
      put.Text(5, *t);
    } else {
      put.Int(4, KIND_NIL);
      put.Null(5);
    }
    put.Step();
  }
}

}  // namespace coil::server
