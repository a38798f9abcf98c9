#include "scenes/match_launch.h"

#include "engine/app/app.h"

namespace coil {

void LaunchMatch(App& app, const MatchOptions&) { app.world().LoadScene("MainScene"); }

}  // namespace coil
