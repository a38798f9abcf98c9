#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "scenes/match_launch.h"

namespace coil {

// Frames until `done` holds or `maxFrames` have run; whether it held.
using RunFramesUntil = std::function<bool(const std::function<bool()>& done, std::int64_t maxFrames)>;

// Starts a match from the menu as its Play does (LaunchMatch), running frames with `run` until
// the match in "MainScene" has seated its players. Throws std::runtime_error when the menu is
// not showing, the phone cannot pay the bet, or the match does not come up.
void LaunchFromMenu(App& app, const MatchOptions& options, const RunFramesUntil& run);

// One phone with no window, started as the game starts (StartApp: "MainMenu" with the
// persistent GameManager), driven by a fixed-step HeadlessRunner. Matches begin from the menu
// through LaunchMatch, exactly as the menu's "Play" does.
class HeadlessMatch {
 public:
  explicit HeadlessMatch(std::uint64_t seed, double frameTime = HeadlessRunner::DEFAULT_FRAME_TIME,
                         bool echoLog = false);

  App& app() { return *app_; }
  HeadlessRunner& runner() { return runner_; }

  // From the menu only; returns once the match in "MainScene" has seated its players. Throws std::runtime_error
  // when the menu is not showing, the phone cannot pay the bet, or the match does not
  // come up.
  void Launch(const MatchOptions& options);

 private:
  std::unique_ptr<App> app_;
  HeadlessRunner runner_;
};

}  // namespace coil
