// The engine's waiters over skipped frames: seconds, real seconds, delayed calls, countdowns
// and clips end in the very frame they end in when every frame runs, with the same clocks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/world/game_object.h"

namespace coil {
namespace {

// Writes down when each of its waits ends: the frame and both clocks, exactly.
class Waiter : public Component {
 public:
  std::vector<std::string> ends;
  double counted = 0;

  void Note(const std::string& what) {
    std::ostringstream line;
    // Hexfloat prints a double without rounding, so two equal lines mean equal clocks to the last
    // bit; decimal output could hide a small drift.
    line << std::hexfloat << what << " @" << app().time().frameCount << ' ' << app().time().time << ' '
         << app().time().unscaledTime;
    ends.push_back(line.str());
  }
  Routine Seconds(double s) {
    co_await WaitForSeconds(s);
    Note("seconds");
  }
  Routine RealSeconds(double s) {
    co_await WaitForRealSeconds(s);
    Note("real seconds");
  }
  Routine Countdown(double goal) {
    // Adds a third of the time, so the goal of 0.4 used below takes 1.2 scaled seconds.
    auto tick = [this](double dt) { counted += dt / 3; };
    // Counts the current frame by hand before the wait takes over with the same tick.
    tick(app().time().deltaTime);
    co_await WaitCounting([this, goal] { return counted >= goal; }, tick);
    Note("countdown");
  }
};

// One app with five waits that end and a looping clip that does not. Two are built alike, one
// stepping and one skipping, so any difference between them comes from the skipping.
struct WaitingPhone {
  App app;
  // Declared after app because it is built from it, and members are initialized in the order they
  // are declared.
  HeadlessRunner runner{app};
  Waiter* waiter = nullptr;
  Animator* clip = nullptr;
  Animator* loop = nullptr;

  WaitingPhone(bool skip, double timeScale) {
    runner.SetSkipIdleFrames(skip);
    GameObject& object = app.world().CreateObject("waiter");
    waiter = &object.AddComponent<Waiter>();
    clip = &object.AddComponent<Animator>();
    clip->AddClip({"Once", 1.7, false, "Done", 0, "Rest"});
    clip->AddClip({"Rest", 0, true, "", 0, ""});
    clip->Event("Done").Add([this](int) { waiter->Note("clip"); }, waiter->Watcher());
    loop = &object.AddComponent<Animator>();
    loop->AddClip({"Spin", 0.3, true, "", 0, ""});
    runner.Step();
    // Set after the first step, so that frame runs at normal speed in both phones and the waits
    // below start under the new scale.
    app.time().timeScale = timeScale;
    waiter->StartCoroutine(waiter->Seconds(0.7));
    // Runs on the unscaled clock, so it takes 2.35 seconds at any time scale, while at half speed
    // the 0.7 wait takes 1.4 and the 1.1 call takes 2.2.
    waiter->StartCoroutine(waiter->RealSeconds(2.35));
    waiter->StartCoroutine(waiter->Countdown(0.4));
    waiter->Invoke([this] { waiter->Note("invoke"); }, 1.1);
  }
  // Adds state that no finished wait records, such as how far the loop is into its clip and the
  // exact sum of the countdown.
  std::string Clocks() {
    std::ostringstream out;
    out << std::hexfloat << app.time().frameCount << ' ' << app.time().time << ' ' << app.time().unscaledTime << ' '
        << clip->currentClip() << ' ' << clip->clipTime() << ' ' << loop->clipTime() << ' ' << waiter->counted;
    return out.str();
  }
};

struct ScaleCase {
  double timeScale;
  std::size_t ends;  // waits that end within the run
};

class EngineFrameSkip : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(EngineFrameSkip, WaitsEndInTheFrameTheyEndInWhenSteppingAndClocksAgree) {
  constexpr std::int64_t FRAMES = 240;
  WaitingPhone stepping(false, GetParam().timeScale);
  WaitingPhone jumping(true, GetParam().timeScale);
  while (stepping.runner.frames() < FRAMES) stepping.runner.Step();
  while (jumping.runner.frames() < FRAMES) {
    // A result of 0 means that the next frame has work and must really run. The limit is the
    // number of frames left, so a jump cannot pass 240 and both phones stop on the same frame.
    if (jumping.runner.SkipIdle(FRAMES - jumping.runner.frames()) == 0) jumping.runner.Step();
  }
  EXPECT_EQ(jumping.waiter->ends, stepping.waiter->ends);
  // Two empty lists would also be equal, so the number of ends is checked on its own.
  EXPECT_EQ(jumping.waiter->ends.size(), GetParam().ends);
  EXPECT_EQ(jumping.Clocks(), stepping.Clocks());
  // Guards against a runner that quietly steps through everything: more than 120 of the 240 frames
  // must have been jumped.
  EXPECT_GT(jumping.runner.framesSkipped(), FRAMES / 2);
}

// Half speed keeps the scaled waits within the run; at 0 only real seconds end.
INSTANTIATE_TEST_SUITE_P(TimeScales, EngineFrameSkip,
                         ::testing::Values(ScaleCase{1, 5}, ScaleCase{0.5, 5}, ScaleCase{0, 1}));

TEST(EngineFrameSkip, AFrameWithInputOrAnEveryFrameWaitIsNeverSkipped) {
  App app;
  HeadlessRunner runner(app);
  runner.SetSkipIdleFrames(true);
  runner.Step();
  EXPECT_GT(app.IdleFrames(runner.frameTime(), 10), 0);
  // No object has this name, yet the waiting tap alone makes the next frame one that must run.
  app.TapObject("nothing");
  EXPECT_EQ(app.IdleFrames(runner.frameTime(), 10), 0);
  // Uses up the tap, so that it cannot be the reason for the refusal below.
  runner.Step();
  GameObject& object = app.world().CreateObject("ticker");
  auto& waiter = object.AddComponent<Waiter>();
  // The lambda captures nothing, which matters because the closure is gone after this statement
  // while the routine lives on; a capture would dangle.
  waiter.StartCoroutine([]() -> Routine {
    for (;;) co_await NextFrame();
  }());
  EXPECT_EQ(runner.SkipIdle(10), 0);
}

}  // namespace
}  // namespace coil
