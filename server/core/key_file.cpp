#include "core/key_file.h"

#include <filesystem>
#include <fstream>

namespace coil::server {

std::string ReadKeyFile(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    throw SettingsError("app key file " + path + " is a folder: give the file that holds the key");
  }
  std::ifstream in(path);
  if (!in) throw SettingsError("cannot read app key file " + path);
  std::string key;
  std::getline(in, key);
  // Files written on other systems end their lines with \r\n; the key never holds blanks at its ends.
  const auto blank = " \t\r\n";
  const size_t first = key.find_first_not_of(blank);
  key = first == std::string::npos ? std::string() : key.substr(first, key.find_last_not_of(blank) - first + 1);
  if (key.empty()) throw SettingsError("app key file " + path + ": the first line holds no key");
  return key;
}

}  // namespace coil::server
