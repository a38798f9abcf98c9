#pragma once

#include <cstddef>

#include "app/scenario/json_path.h"

namespace coil {

class App;

namespace probe {

// The newest `count` analytics lines the phone wrote, as JSON objects, oldest first.
Json AnalyticsLines(App& app, std::size_t count);
// The economy as the dump shows it under "shop": stock, loadout, ad ladder, sound switches.
Json ShopState(App& app);

}  // namespace probe
}  // namespace coil
