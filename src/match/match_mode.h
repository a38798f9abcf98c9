#pragma once

#include <string_view>

namespace coil {

class App;

// The kind of match this phone has set up or plays (its setup record and private room), as the
// match events name it: MatchModeName's "offline", "online_bot", "online" or "private".
std::string_view MatchModeOf(App& app);

}  // namespace coil
