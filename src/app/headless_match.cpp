#include "app/headless_match.h"

#include <stdexcept>

#include "app/headless_login.h"
#include "app/scenario/game_probe.h"
#include "backends/local/local_services.h"
#include "match/currency.h"
#include "scenes/scenes.h"

namespace coil {

namespace {
AppOptions OptionsFor(std::uint64_t seed, bool echoLog) {
  AppOptions options;
  options.seed = seed;
  options.echoLog = echoLog;
  return options;
}

constexpr int MAIN_MENU = 0;
constexpr int LAUNCH_FRAMES = 600;  // the load is due at the end of the first frame; this is slack
}  // namespace

HeadlessMatch::HeadlessMatch(std::uint64_t seed, double frameTime, bool echoLog)
    : app_(std::make_unique<App>(OptionsFor(seed, echoLog))), runner_(*app_, frameTime) {
  InstallLocalServices(*app_, {});
  InstallHeadlessLogin(*app_);
  StartApp(*app_);
  // The menu's first frame (its components start) comes before any finger can press Play.
  runner_.Step();
}

void LaunchFromMenu(App& app, const MatchOptions& options, const RunFramesUntil& run) {
  World& world = app.world();
  if (world.activeSceneBuildIndex() != MAIN_MENU) {
    throw std::runtime_error("a match starts from \"MainMenu\", but \"" + world.activeSceneName() +
                             "\" is showing");
  }
  // The menu's Play takes no bet the player cannot pay; neither do the tools.
  const int coins = app.settings().GetInt(Currency::TOTAL_COINS, 0);
  if (options.bet > coins) {
    throw std::runtime_error("a bet of " + std::to_string(options.bet) + " needs " + std::to_string(options.bet) +
                             " coins and the phone has " + std::to_string(coins) +
                             " (give it coins first: `setting TotalCoins N` in a scenario, --coins N for sim)");
  }
  LaunchMatch(app, options);
  // Up when the match controller has seated the players (its start runs the frame after the load).
  bool started = run([&] { return probe::IsMatchStarted(app); }, LAUNCH_FRAMES);
  if (!started) {
    throw std::runtime_error("the match did not start within " + std::to_string(LAUNCH_FRAMES) +
                             " frames of LaunchMatch (scene \"" + world.activeSceneName() + "\")");
  }
}

void HeadlessMatch::Launch(const MatchOptions& options) {
  LaunchFromMenu(*app_, options, [this](const std::function<bool()>& done, std::int64_t maxFrames) {
    return runner_.RunUntil(done, maxFrames);
  });
}

}  // namespace coil
