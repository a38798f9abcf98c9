/*
 * Pins the order of work inside one frame and the moment a requested scene load takes effect.
 * Components push a word into a shared journal from each phase, and the test steps the runner one
 * frame at a time and compares the whole journal, so an extra or misplaced call fails as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/physics/trigger_area.h"

namespace coil {
namespace {

// One frame, watched from every phase: update, routine waits, trigger enter, end of frame.
class Watcher : public Component {
 public:
  explicit Watcher(std::vector<std::string>& out) : out_(out) {}
  bool armed = false;

 protected:
  void Update() override {
    // Lets the warm-up frame pass unrecorded, then records a single frame; without the reset
    // below, the second measured frame would start the routines again.
    if (!armed) return;
    armed = false;
    out_.push_back("update");
    StartCoroutine(NextFrameThenEnd());
    StartCoroutine(EndOnly());
    transform().localPosition = {0, 0, 0};  // moves into the other area
  }
  void OnTriggerEnter2D(TriggerArea& other) override { out_.push_back("trigger " + other.gameObject().name()); }

 private:
  Routine NextFrameThenEnd() {
    out_.push_back("routine started");
    co_await NextFrame();
    out_.push_back("routine next frame");
  }
  Routine EndOnly() {
    co_await EndOfFrame();
    out_.push_back("end of frame");
  }
  std::vector<std::string>& out_;
};

class SecondsWaiter : public Component {
 public:
  explicit SecondsWaiter(std::vector<std::string>& out) : out_(out) {}
  Routine Wait(double seconds) {
    co_await WaitForSeconds(seconds);
    out_.push_back("seconds done");
  }

 private:
  std::vector<std::string>& out_;
};

TEST(FrameOrder, UpdatesThenRoutinesThenTriggersThenEndOfFrame) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& mover = app.world().CreateObject("mover");
  // Starts away from the wall, because the trigger hook writes even when the watcher is not armed
  // and an early contact would spoil the journal.
  mover.transform().localPosition = {5, 0, 0};
  auto& watcher = mover.AddComponent<Watcher>(journal);
  mover.AddComponent<TriggerArea>();
  GameObject& wall = app.world().CreateObject("wall");
  wall.AddComponent<TriggerArea>();
  auto& waiter = app.world().CreateObject("waiter").AddComponent<SecondsWaiter>(journal);
  runner.Step();

  // One and a half frames of 1/60 second: one frame is too short and two are enough.
  waiter.StartCoroutine(waiter.Wait(1.5 / 60));  // due during the second frame from now
  watcher.armed = true;
  runner.Step();
  // "routine started" comes before the trigger because StartCoroutine runs the body at once, up to
  // its first co_await.
  EXPECT_EQ(journal, (std::vector<std::string>{"update", "routine started", "trigger wall", "end of frame"}));
  journal.clear();
  runner.Step();
  // Routines resume in the order they were started.
  EXPECT_EQ(journal, (std::vector<std::string>{"seconds done", "routine next frame"}));
}

TEST(FrameOrder, ASceneLoadRequestedDuringAFrameHappensAtItsEnd) {
  App app;
  HeadlessRunner runner(app);
  app.world().scenes().Register("One", 0, [](World& w) { w.CreateObject("from one"); });
  app.world().scenes().Register("Two", 1, [](World& w) { w.CreateObject("from two"); });
  app.world().LoadSceneNow("One");
  // Only a request: the objects of scene One can still be found until the step below finishes its
  // frame, whereas LoadSceneNow above swapped at once.
  app.world().LoadScene(1);
  EXPECT_NE(app.world().FindObject("from one"), nullptr);
  runner.Step();
  EXPECT_EQ(app.world().FindObject("from one"), nullptr);
  EXPECT_NE(app.world().FindObject("from two"), nullptr);
  EXPECT_EQ(app.world().activeSceneName(), "Two");
  EXPECT_EQ(app.world().activeSceneBuildIndex(), 1);
}

}  // namespace
}  // namespace coil
