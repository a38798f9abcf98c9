#pragma once

#include <optional>
#include <string>

#include "app/scenario/json_path.h"

namespace coil {

class App;

namespace probe {

// What a scenario path reads, or nothing when it leads nowhere:
//   object.NAME[.field]   an object by name, shown or not (ObjectView)
//   setting.KEY           the settings store's value of KEY; null when the key is absent
//   anything else         a field of DumpState
std::optional<Json> ReadPath(App& app, const std::string& path, std::size_t logLines);

// An object as drawn: whether it is shown, where, and its pictures (sprite, colour, drawing
// order, place in the frame's draw order); the first picture's fields are repeated at the top.
Json ObjectView(App& app, const std::string& name);
// An integer, float or text, as stored; null when the key is absent.
Json SettingValue(App& app, const std::string& key);

}  // namespace probe
}  // namespace coil
