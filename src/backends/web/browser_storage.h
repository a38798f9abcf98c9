#pragma once

#include <string>

namespace coil::web {

// A file of the in-memory file system kept in the browser's localStorage under `key`. Writing
// there is synchronous: once Keep() returns, a reload or a closed tab finds the file again.
class KeptFile {
 public:
  KeptFile(std::string path, std::string key) : path_(std::move(path)), key_(std::move(key)) {}
  // Puts the kept copy in place (making its folder); false when there is none.
  bool Restore() const;
  // Copies the file out; false when it could not be (no storage, over the quota).
  bool Keep() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string key_;
};

// A text kept under `key`, made by `make` the first time (this browser's device id, say).
std::string KeptText(const std::string& key, const std::string& made);

// Random hex digits from the browser's crypto source.
std::string RandomHex(int bytes);

}  // namespace coil::web
