/*
 * Runs coroutines on a component, frame by frame through a headless runner, and reads back the
 * order in which they got past their waits. Host's routines append a word to a shared list around
 * each wait, so a test can compare that list with the time or the frames it let pass. The cases
 * cover scaled and real time, conditions, waiting on another routine, stopping, exceptions and
 * delayed calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"

namespace coil {
namespace {

class Host : public Component {
 public:
  std::vector<std::string> steps;

  Routine Seconds(double s) {
    steps.push_back("begin");
    co_await WaitForSeconds(s);
    steps.push_back("after seconds");
  }
  Routine RealSeconds(double s) {
    co_await WaitForRealSeconds(s);
    steps.push_back("after real seconds");
  }
  // The wait reads the caller's own bool through the reference, so that variable must outlive the
  // routine.
  Routine Until(const bool& flag) {
    co_await WaitUntil([&flag] { return flag; });
    steps.push_back("condition held");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      steps.push_back("tick");
    }
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("broken routine");
  }
  Routine Child() {
    co_await WaitForSeconds(0.1);
    steps.push_back("child done");
  }
  // Starting the child runs it up to its own wait before the parent begins to wait on the handle.
  Routine Parent() {
    RoutineHandle child = StartCoroutine(Child());
    co_await WaitFor(child);
    steps.push_back("parent done");
  }
};

// Members are built in this order: the runner and the object need the app, and the host needs the
// object.
struct RoutineFixture : ::testing::Test {
  App app;
  HeadlessRunner runner{app};
  GameObject& object = app.world().CreateObject("host");
  Host& host = object.AddComponent<Host>();
};

TEST_F(RoutineFixture, StartingRunsAtOnceUpToTheFirstWait) {
  host.StartCoroutine(host.Seconds(0.5));
  EXPECT_EQ(host.steps, (std::vector<std::string>{"begin"}));
  // 0.49 s is short of the 0.5 s wait; the further 0.02 s makes 0.51 s and passes it.
  runner.AdvanceSeconds(0.49);
  EXPECT_EQ(host.steps.size(), 1u);
  runner.AdvanceSeconds(0.02);
  EXPECT_EQ(host.steps.back(), "after seconds");
}

TEST_F(RoutineFixture, TimeScaleZeroHoldsSecondsButNotFramesConditionsOrRealTime) {
  bool flag = false;
  app.time().timeScale = 0;
  host.StartCoroutine(host.Seconds(0.1));
  host.StartCoroutine(host.RealSeconds(0.1));
  host.StartCoroutine(host.Until(flag));
  // Two seconds of real time pass the 0.1 s real wait, while the scaled wait of the same length
  // gets no nearer its end.
  runner.AdvanceSeconds(2);
  flag = true;
  runner.Step();
  EXPECT_EQ(host.steps, (std::vector<std::string>{"begin", "after real seconds", "condition held"}));
  EXPECT_EQ(app.time().time, 0.0);

  app.time().timeScale = 1;
  runner.AdvanceSeconds(0.11);
  EXPECT_EQ(host.steps.back(), "after seconds");
}

TEST_F(RoutineFixture, DeactivatingTheObjectStopsItsRoutinesForGood) {
  RoutineHandle handle = host.StartCoroutine(host.Forever());
  // Starting only reaches the first NextFrame, so the two ticks come from these two frames.
  runner.Step(2);
  EXPECT_EQ(host.steps.size(), 2u);
  object.SetActive(false);
  EXPECT_FALSE(handle.IsRunning());
  object.SetActive(true);
  // Three more frames add no tick: activating the object again does not resume a routine that was
  // stopped.
  runner.Step(3);
  EXPECT_EQ(host.steps.size(), 2u);
  // An inactive object cannot start one either.
  object.SetActive(false);
  EXPECT_FALSE(host.StartCoroutine(host.Forever()).IsRunning());
}

TEST_F(RoutineFixture, AHandleStopsOneRoutineAndStoppingTwiceIsHarmless) {
  RoutineHandle a = host.StartCoroutine(host.Forever());
  RoutineHandle b = host.StartCoroutine(host.Forever());
  runner.Step();
  host.StopCoroutine(a);
  host.StopCoroutine(a);
  runner.Step();
  // Both routines tick in the first frame and only b in the second: 2 + 1 = 3.
  EXPECT_EQ(host.steps.size(), 3u);
  EXPECT_TRUE(b.IsRunning());
  app.world().Destroy(object);
  runner.Step();
  EXPECT_FALSE(b.IsRunning());
}

TEST_F(RoutineFixture, ARoutineCanWaitForAnother) {
  host.StartCoroutine(host.Parent());
  runner.AdvanceSeconds(0.2);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"child done", "parent done"}));
}

TEST_F(RoutineFixture, AnExceptionInsideARoutineReachesTheFrame) {
  host.StartCoroutine(host.Throws());
  // The routine throws after its first wait, so the exception comes out of the frame that resumes
  // it and not out of StartCoroutine.
  EXPECT_THROW(runner.Step(), std::runtime_error);
}

TEST_F(RoutineFixture, DelayedCallsRunOnceAndNotAfterTheirOwnerIsGone) {
  int calls = 0;
  host.Invoke([&] { ++calls; }, 0.2);
  runner.AdvanceSeconds(0.5);
  EXPECT_EQ(calls, 1);
  host.Invoke([&] { ++calls; }, 0.2);
  // The second call is still waiting out its 0.2 s when its owner goes, so the count stays at 1.
  app.world().Destroy(object);
  runner.AdvanceSeconds(0.5);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace coil
