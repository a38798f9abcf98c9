/*
 * Stores settings in a SQLite table and serves reads from an in-memory copy. The constructor opens
 * the file, checks the table's columns and loads the rows into cache_, throwing if any of this
 * fails. From then on getters look only at the cache, while setters and deletes change the cache
 * first and the database second. Database failures at that stage go to the error sink instead of
 * the caller, and a successful change is followed by the commit hook, if one is set.
 */
#include "engine/store/settings_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace coil {

namespace {
// These numbers are saved in the kind column, so changing them would make existing files read back
// as the wrong types.
enum Kind { KIND_INT = 0, KIND_FLOAT = 1, KIND_TEXT = 2 };

// A failed prepare leaves stmt null and the reason in the connection's error message. A Statement
// must go out of scope before the connection closes.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
};
}  // namespace

SettingsStore::SettingsStore(const std::string& path, ErrorSink onError) : path_(path), onError_(std::move(onError)) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails. It carries the message, which
    // must be copied before the close, and it still has to be closed.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the settings store '" + path + "': " + message);
  }
  // Waits up to two seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  try {
    CheckTable();  // before anything changes the file
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode, FULL syncs the log at each commit, so a committed setting survives a power cut.
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
    ReadAll();
  } catch (const std::runtime_error& e) {
    // The destructor doesn't run when a constructor throws, so the connection is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot use the settings store '" + path + "': " + e.what());
  }
}

// A file made by something else may hold a `settings` table of its own: using it would read
// nothing and fail every write, so the store refuses it instead.
void SettingsStore::CheckTable() {
  Statement columns(db_, "SELECT name FROM pragma_table_info('settings') ORDER BY cid");
  if (!columns.stmt) throw std::runtime_error(sqlite3_errmsg(db_));
  std::string found;
  while (sqlite3_step(columns.stmt) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(columns.stmt, 0);
    found += (found.empty() ? "" : ", ") + std::string(name ? reinterpret_cast<const char*>(name) : "");
  }
  // No columns means the table doesn't exist yet, which is fine: the constructor creates it next.
  if (!found.empty() && found != "key, kind, value") {
    throw std::runtime_error("its table 'settings' has the columns (" + found +
                             ") instead of (key, kind, value); it belongs to something else");
  }
}

void SettingsStore::ReadAll() {
  Statement read(db_, "SELECT key, kind, value FROM settings");
  if (!read.stmt) throw std::runtime_error(sqlite3_errmsg(db_));
  int status;
  while ((status = sqlite3_step(read.stmt)) == SQLITE_ROW) {
    const unsigned char* keyText = sqlite3_column_text(read.stmt, 0);
    // SQLite permits NULL in a TEXT primary key, so a row without a key is possible.
    if (!keyText) throw std::runtime_error("a row of table 'settings' has no key");
    std::string key = reinterpret_cast<const char*>(keyText);
    switch (sqlite3_column_int(read.stmt, 1)) {
      case KIND_INT: cache_[key] = sqlite3_column_int(read.stmt, 2); break;
      case KIND_FLOAT: cache_[key] = static_cast<float>(sqlite3_column_double(read.stmt, 2)); break;
      // Any kind other than 0 or 1 is read as text, with NULL becoming an empty string.
      default: {
        const unsigned char* text = sqlite3_column_text(read.stmt, 2);
        cache_[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
  }
  // The loop ends on errors too; without this check a partly filled cache would pass for the whole
  // table.
  if (status != SQLITE_DONE) throw std::runtime_error(std::string("reading it failed: ") + sqlite3_errmsg(db_));
}

SettingsStore::~SettingsStore() {
  // Finalized first, because sqlite3_close refuses to close a connection with open statements.
  sqlite3_finalize(put_);
  sqlite3_close(db_);
}

void SettingsStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // SQLite allocated the text, so it is copied before being freed.
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

void SettingsStore::Report(const std::string& what) const {
  if (onError_) onError_("Settings store '" + path_ + "': " + what);
}

// A hook that returns false leads to a report; the database change itself stands.
void SettingsStore::Committed(const std::string& what) const {
  if (commitHook_ && !commitHook_()) Report(what + " may be gone after a restart: the store could not be copied out");
}

void SettingsStore::Write(const std::string& key, const Value& value) {
  cache_[key] = value;
  // Prepared on the first write and reused. A failed prepare leaves put_ null, so the next write
  // tries again.
  if (!put_) {
    sqlite3_prepare_v2(db_,
                       "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &put_, nullptr);
  }
  if (!put_) {
    Report(std::string("write of '") + key + "' failed: " + sqlite3_errmsg(db_));
    return;
  }
  struct Put {  // the statement is ready for the next write however this one ends
    sqlite3_stmt* stmt;
    ~Put() {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  } put{put_};
  sqlite3_bind_text(put.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(put.stmt, 2, KIND_INT);
    sqlite3_bind_int(put.stmt, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(put.stmt, 2, KIND_FLOAT);
    sqlite3_bind_double(put.stmt, 3, *f);
  } else {
    sqlite3_bind_int(put.stmt, 2, KIND_TEXT);
    sqlite3_bind_text(put.stmt, 3, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
  }
  if (sqlite3_step(put.stmt) != SQLITE_DONE) {
    // The value stays readable for this run; the log says it may be gone after a restart.
    Report(std::string("write of '") + key + "' failed: " + sqlite3_errmsg(db_));
    return;
  }
  // Checked here as well, so the message isn't built when there is no hook.
  if (commitHook_) Committed("write of '" + key + "'");
}

void SettingsStore::SetInt(const std::string& key, int value) { Write(key, value); }
void SettingsStore::SetFloat(const std::string& key, float value) { Write(key, value); }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Write(key, value); }

// Kinds are not converted: after SetFloat("volume", 1), GetInt("volume", 5) returns 5. The other
// getters treat a mismatch the same way.
int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  auto* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

// True for any kind, so a getter of another type may still return its default.
bool SettingsStore::HasKey(const std::string& key) const { return cache_.contains(key); }

// Deleting an absent key succeeds and still runs the hook. If the delete fails, the key is gone
// for this run but is loaded again at the next start.
void SettingsStore::DeleteKey(const std::string& key) {
  cache_.erase(key);
  Statement del(db_, "DELETE FROM settings WHERE key = ?1");
  sqlite3_bind_text(del.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(del.stmt) != SQLITE_DONE) {
    Report("delete of '" + key + "' failed: " + sqlite3_errmsg(db_));
    return;
  }
  Committed("delete of '" + key + "'");
}

// Exec throws, so its error is turned into a report here, like those of the other writes. The
// cache stays empty even when the rows remain.
void SettingsStore::DeleteAll() {
  cache_.clear();
  try {
    Exec("DELETE FROM settings");
  } catch (const std::runtime_error& e) {
    Report(std::string("delete of all keys failed: ") + e.what());
    return;
  }
  Committed("delete of all keys");
}

}  // namespace coil
