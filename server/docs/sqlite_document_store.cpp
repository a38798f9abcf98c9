/*
 * Keeps a document as one row in `documents`, which holds its owner, and one row per field in
 * `fields`. The constructor checks the file's format, switches it to a write-ahead log, creates or
 * upgrades the tables in one transaction and then prepares the statements that the other methods
 * reuse. Write lets the owner row decide first and touches the fields only if that row was
 * accepted. Its steps are separate statements, so they need the transaction that Begin opens to
 * take effect together. Failures pass through Fail or Exec, which single out a lack of space as
 * StoreFull.
 */
#include "docs/sqlite_document_store.h"

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>

namespace coil::server {

namespace {

// Stored in PRAGMA user_version, so a file of another program (or a later format) is refused.
// 1: before owners; 2: documents have an owner column.
constexpr int FORMAT = 2;

// Stored in the kind column, so existing numbers must not change. The value column has no type of
// its own: a stored 1 is true under KIND_BOOL and the number 1 under KIND_INT.
enum Kind : int { KIND_NIL = 0, KIND_BOOL = 1, KIND_INT = 2, KIND_DOUBLE = 3, KIND_TEXT = 4 };

constexpr off_t SIZE_SLACK = 1 << 20;  // a write this close to a limit is what passed it

// A full disk shows as SQLITE_FULL; a file-size limit as a plain write error (EFBIG), whose errno
// SQLite does not keep: so on a write error the files and the disk are looked at.
bool OutOfSpace(sqlite3* db, int rc, const std::string& path) {
  // The low byte of an extended result code is its primary code: SQLITE_IOERR_WRITE is 778, and
  // 778 & 0xff gives 10, SQLITE_IOERR.
  if ((rc & 0xff) == SQLITE_FULL) return true;
  if ((rc & 0xff) != SQLITE_IOERR) return false;
  const int err = sqlite3_system_errno(db);
  if (err == EFBIG || err == ENOSPC) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // The write that failed may have gone to the log or the journal rather than the main file. One
    // that does not exist fails its stat and is passed over.
    for (const char* suffix : {"", "-wal", "-journal"}) {
      struct stat file {};
      if (stat((path + suffix).c_str(), &file) == 0 && file.st_size + SIZE_SLACK >= static_cast<off_t>(limit.rlim_cur)) return true;
    }
  }
  std::error_code ec;
  // Made absolute first because a bare file name has an empty parent path, which statvfs cannot
  // look up.
  const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
  struct statvfs disk {};
  return statvfs(folder.c_str(), &disk) == 0 && static_cast<off_t>(disk.f_bavail * disk.f_frsize) < SIZE_SLACK;
}

std::string ColumnText(sqlite3_stmt* stmt, int at) {
  const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, at));
  // SQLite gives a null pointer for NULL and for a zero-length blob, so both become an empty
  // string. The length comes from SQLite, which keeps zero bytes inside the value.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, at))) : std::string();
}

}  // namespace

// One prepared statement, finalised with its owner; Step resets it first, so it is reused.
class SqliteDocumentStore::Statement {
 public:
  Statement(SqliteDocumentStore& store, const char* sql) : store_(store) {
    // When preparing fails SQLite leaves stmt_ null, so nothing leaks although the destructor does
    // not run after the throw.
    if (const int rc = sqlite3_prepare_v3(store.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr); rc != SQLITE_OK) {
      store.Fail(rc);
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Must come before binding: SQLite refuses new values on a statement that has been stepped and
  // not reset. A reset alone keeps the old bindings, hence the clearing.
  Statement& Start() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
  }
  // Text is bound as a blob of its bytes: names and values may hold any bytes, NUL included.
  Statement& Text(int at, std::string_view text) {
    // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the view need not live until
    // Step.
    return Check(sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  Statement& Blob(int at, std::string_view bytes) {
    // An empty owner is thus stored as NULL, the state that putDocument_ lets any writer claim.
    if (bytes.empty()) return Check(sqlite3_bind_null(stmt_, at));
    return Check(sqlite3_bind_blob(stmt_, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
  }
  Statement& Int(int at, sqlite3_int64 v) { return Check(sqlite3_bind_int64(stmt_, at, v)); }
  Statement& Double(int at, double v) { return Check(sqlite3_bind_double(stmt_, at, v)); }
  Statement& Null(int at) { return Check(sqlite3_bind_null(stmt_, at)); }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Resets before throwing, so the failed statement is not left active when the caller rolls
    // back.
    sqlite3_reset(stmt_);
    store_.Fail(rc);
  }
  sqlite3_stmt* Raw() { return stmt_; }
  // Ends a read that stopped at a row, so no statement stays open across the next ones.
  void Finish() { sqlite3_reset(stmt_); }

 private:
  Statement& Check(int rc) {
    if (rc != SQLITE_OK) store_.Fail(rc);
    return *this;
  }
  SqliteDocumentStore& store_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The message is that of the connection's latest failure, so no other statement may run between
// the failing call and this one.
void SqliteDocumentStore::Fail(int rc) {
  if (OutOfSpace(db_, rc, path_)) throw StoreFull();
  throw std::runtime_error(sqlite3_errmsg(db_));
}

SqliteDocumentStore::SqliteDocumentStore(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite usually hands out a connection even when opening fails, and it has to be closed all
    // the same; closing null does nothing.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the document store " + path + ": " + why);
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    int version = -1;
    {
      // A new file reports 0. The block ends the query before the switch to WAL, which SQLite
      // refuses while another statement is active.
      Statement s(*this, "PRAGMA user_version");
      if (s.Step()) version = sqlite3_column_int(s.Raw(), 0);
    }
    if (version < 0 || version > FORMAT) {
      throw std::runtime_error("not a document store of this server (format " + std::to_string(version) + ")");
    }
    {
      Statement s(*this, "PRAGMA journal_mode=WAL");
      if (!s.Step() || ColumnText(s.Raw(), 0) != "wal") throw std::runtime_error("the file system does not allow a write-ahead log");
    }
    // Has to come before BEGIN, as SQLite does not change this setting inside a transaction.
    Exec("PRAGMA synchronous=FULL");
    Exec("BEGIN IMMEDIATE");
    // The new column is NULL in old rows, which leaves those documents unclaimed. Versions 0 and 2
    // share the other branch: IF NOT EXISTS creates the table for the first and changes nothing
    // for the second.
    if (version == 1) {
      Exec("ALTER TABLE documents ADD COLUMN owner BLOB");
    } else {
      Exec("CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, id TEXT NOT NULL, owner BLOB,"
           " PRIMARY KEY (collection, id)) WITHOUT ROWID");
    }
    Exec("CREATE TABLE IF NOT EXISTS fields (collection TEXT NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL,"
         " kind INTEGER NOT NULL, value, PRIMARY KEY (collection, id, name)) WITHOUT ROWID");
    // Must equal FORMAT: a higher number here would make the next start refuse the file. It is set
    // in the same transaction as the tables, so a crash midway leaves the old format whole.
    Exec("PRAGMA user_version=2");
    Exec("COMMIT");
    // Prepared after the commit because the statements name tables and columns that must already
    // exist.
    begin_ = std::make_unique<Statement>(*this, "BEGIN IMMEDIATE");
    commit_ = std::make_unique<Statement>(*this, "COMMIT");
    owner_ = std::make_unique<Statement>(*this, "SELECT owner FROM documents WHERE collection = ?1 AND id = ?2");
    read_ = std::make_unique<Statement>(*this, "SELECT name, kind, value FROM fields WHERE collection = ?1 AND id = ?2");
    putDocument_ = std::make_unique<Statement>(
        *this, "INSERT INTO documents (collection, id, owner) VALUES (?1, ?2, ?3)"
               " ON CONFLICT (collection, id) DO UPDATE SET owner = excluded.owner"
               " WHERE documents.owner IS NULL OR documents.owner = excluded.owner");
    clearFields_ = std::make_unique<Statement>(*this, "DELETE FROM fields WHERE collection = ?1 AND id = ?2");
    putField_ = std::make_unique<Statement>(*this, "INSERT INTO fields (collection, id, name, kind, value) VALUES (?1, ?2, ?3, ?4, ?5)");
  } catch (const std::exception& e) {
    // The destructor will not run after this throw. Closing the connection also undoes a
    // transaction left open by a failed step above.
    Close();
    throw std::runtime_error("cannot use the document store " + path + ": " + e.what());
  }
}

SqliteDocumentStore::~SqliteDocumentStore() { Close(); }

// The statements go before the connection they were prepared on.
void SqliteDocumentStore::Close() {
  begin_.reset();
  commit_.reset();
  owner_.reset();
  read_.reset();
  putDocument_.reset();
  clearFields_.reset();
  putField_.reset();
  // SQLite refuses to close a connection that still has unfinalised statements, so one added to
  // the class must be reset above as well.
  sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteDocumentStore::Exec(const char* sql) {
  char* error = nullptr;
  if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
    // Copied now, because the message is freed before anything is thrown.
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    if (OutOfSpace(db_, rc, path_)) throw StoreFull();
    throw std::runtime_error(why);
  }
}

// IMMEDIATE takes the write lock at the start, so a batch waits for another writer here and not
// halfway through.
void SqliteDocumentStore::Begin() { begin_->Start().Step(); }
void SqliteDocumentStore::Commit() { commit_->Start().Step(); }
void SqliteDocumentStore::Rollback() noexcept {
  // Autocommit is off only inside a transaction. After some errors, such as a full disk, SQLite
  // may already have rolled back by itself.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<std::string> SqliteDocumentStore::Owner(std::string_view collection, std::string_view id) {
  Statement& s = owner_->Start().Text(1, collection).Text(2, id);
  if (!s.Step()) return std::nullopt;
  // Copied before Finish, since the reset makes the column's memory invalid.
  std::string owner = ColumnText(s.Raw(), 0);
  s.Finish();
  return owner;
}

net::DocumentFields SqliteDocumentStore::Read(std::string_view collection, std::string_view id) {
  Statement& s = read_->Start().Text(1, collection).Text(2, id);
  net::DocumentFields fields;
  // Runs until no row is left, so no Finish is needed. A missing document gives no rows and
  // therefore empty fields.
  while (s.Step()) {
    sqlite3_stmt* row = s.Raw();
    net::DocumentValue value;
    switch (sqlite3_column_int(row, 1)) {
      case KIND_BOOL: value = sqlite3_column_int64(row, 2) != 0; break;
      case KIND_INT: value = static_cast<int64_t>(sqlite3_column_int64(row, 2)); break;
      case KIND_DOUBLE: value = sqlite3_column_double(row, 2); break;
      case KIND_TEXT: value = ColumnText(row, 2); break;
      // KIND_NIL ends here, and so does a kind this code does not know: the value stays
      // default-constructed.
      default: break;
    }
    fields.emplace(ColumnText(row, 0), std::move(value));
  }
  return fields;
}

DocumentStore::Written SqliteDocumentStore::Write(std::string_view collection, std::string_view id, std::string_view owner,
                                                  const net::DocumentFields& fields) {
  // In-process, so asking first costs little; the statement below still decides the owner.
  const bool existed = owner_->Start().Text(1, collection).Text(2, id).Step();
  owner_->Finish();
  putDocument_->Start().Text(1, collection).Text(2, id).Blob(3, owner).Step();
  // Counts the rows of the latest insert, update or delete, so it must be read before the fields
  // are cleared. Zero means the WHERE turned the writer down.
  if (sqlite3_changes(db_) == 0) return Written::Refused;
  // Replaces instead of merging: stored fields a and b, written over with b and c, leave b and c.
  // Without this the plain INSERT below would also fail on b, whose key already exists.
  clearFields_->Start().Text(1, collection).Text(2, id).Step();
  for (const auto& [name, value] : fields) {
    Statement& put = putField_->Start().Text(1, collection).Text(2, id).Text(3, name);
    if (const bool* b = std::get_if<bool>(&value)) {
      put.Int(4, KIND_BOOL).Int(5, *b ? 1 : 0);
    } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
      put.Int(4, KIND_INT).Int(5, *i);
    } else if (const double* d = std::get_if<double>(&value)) {
      put.Int(4, KIND_DOUBLE).Double(5, *d);
    } else if (const std::string* t = std::get_if<std::string>(&value)) {
      put.Int(4, KIND_TEXT).Text(5, *t);
    } else {
      put.Int(4, KIND_NIL).Null(5);
    }
    put.Step();
  }
  return existed ? Written::Replaced : Written::Created;
}

}  // namespace coil::server
