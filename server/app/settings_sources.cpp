/*
 * Fills ServerSettings from a JSON file or from the text of a single setting. Numbers from both
 * routes end in one checked store driven by SettingInfo, while the file's text settings are
 * matched by key here. Refusals are thrown as SettingsError. File settings are stored as they are
 * met, so a throw part-way leaves the earlier ones changed.
 */
#include "app/settings_sources.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

namespace coil::server {

namespace {

// Checks before storing, so a refused value leaves the setting as it was; an empty string from
// CheckValue means accepted.
void Apply(ServerSettings& settings, const SettingInfo& info, double value, const std::string& where) {
  if (std::string error = CheckValue(info, value); !error.empty()) throw SettingsError(where + error);
  info.set(settings, value);
}

std::string TextSetting(const nlohmann::json& value, std::string_view key, const std::string& where) {
  // Names the key but not the value, which may be a mistyped app key.
  if (!value.is_string()) throw SettingsError(where + "setting " + std::string(key) + " must be a string");
  return value.get<std::string>();
}

}  // namespace

void ApplyConfigFile(ServerSettings& settings, const std::string& path) {
  std::error_code ignored;
  // A folder opens like a file and fails only on the first read, deep in the parser.
  if (std::filesystem::is_directory(path, ignored)) {
    throw SettingsError("--config " + path + " is a folder: give the JSON settings file in it");
  }
  std::ifstream in(path);
  if (!in) throw SettingsError("cannot read config file " + path);
  const std::string where = "config file " + path + ": ";
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own message quotes the text it read, which may be the app key.
    throw SettingsError(where + "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
  } catch (const std::ios_base::failure&) {
    throw SettingsError(where + "could not be read to its end");
  }
  if (!j.is_object()) throw SettingsError(where + "must hold one JSON object of settings");
  // The parsed object iterates in key order, not file order: with both present, appKeyFile comes
  // after appKey and wins.
  for (const auto& [key, value] : j.items()) {
    if (key == "address") {
      settings.address = TextSetting(value, key, where);
    } else if (key == "appKey") {
      settings.appKey = TextSetting(value, key, where);
    } else if (key == "appKeyFile") {
      settings.appKey = ReadKeyFile(TextSetting(value, key, where));
    } else if (key == "documentsFile") {
      settings.documentsPath = TextSetting(value, key, where);
    } else if (key == "webDir") {
      settings.webDir = TextSetting(value, key, where);
    } else if (key == "directory") {
      settings.directory = TextSetting(value, key, where);
    } else if (key == "nodeAddress") {
      settings.nodeAddress = TextSetting(value, key, where);
    } else if (const SettingInfo* info = FindSetting(key); info && info->key == key) {
      // Reached only for the setting's exact key. A quoted number such as "50" is a string and is
      // refused.
      if (!value.is_number()) throw SettingsError(where + "setting " + key + " must be a number");
      Apply(settings, *info, value.get<double>(), where);
    } else {
      throw SettingsError(where + "unknown setting " + key);
    }
  }
}

void ApplyText(ServerSettings& settings, const SettingInfo& info, std::string_view text) {
  double value = std::numeric_limits<double>::quiet_NaN();
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12ms" stops at the m and is refused, as are empty text and a
  // leading space or plus sign.
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw SettingsError(std::string(info.flag) + " must be a number, not \"" + std::string(text) + "\"");
  }
  Apply(settings, info, value, "");
}

}  // namespace coil::server
