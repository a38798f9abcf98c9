#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace coil {

// The phone's key-value store of integers, floats and texts, one SQLite file per player
// profile. Every write is committed and synced before it returns, so a crash right after
// never loses it. Reading a key as the wrong kind gives the default, as if it were absent.
class SettingsStore {
 public:
  using ErrorSink = std::function<void(const std::string&)>;

  // ":memory:" keeps nothing on disk. Throws std::runtime_error naming the file when it
  // cannot be opened or is not a store of ours (another program's `settings` table, a row
  // with no key).
  explicit SettingsStore(const std::string& path, ErrorSink onError = {});
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  void SetInt(const std::string& key, int value);
  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetFloat(const std::string& key, float value);
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  void SetString(const std::string& key, const std::string& value);
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes are durable already; kept for callers that ask for it.
  void Save() {}

  const std::string& path() const { return path_; }
  // Runs after each committed write, for a platform whose file lives in memory until copied
  // out (the browser's): it copies it out before the write returns. False: the copy failed, and
  // the write is reported as possibly lost after a restart.
  void SetCommitHook(std::function<bool()> hook) { commitHook_ = std::move(hook); }

 private:
  using Value = std::variant<int, float, std::string>;
  void Write(const std::string& key, const Value& value);
  void Exec(const char* sql);
  void CheckTable();
  void ReadAll();
  void Report(const std::string& what) const;
  void Committed(const std::string& what) const;

  std::string path_;
  ErrorSink onError_;
  std::function<bool()> commitHook_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;  // prepared at the first write: a match writes often
  std::map<std::string, Value> cache_;  // the whole store, read once at open
};

}  // namespace coil
