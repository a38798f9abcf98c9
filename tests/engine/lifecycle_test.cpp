/*
 * Pins when components get their hooks and in which order. Journal components write each hook into
 * one shared list, and the tests create, activate, move, disable or destroy objects, step frames
 * and compare the whole list, so a missing, extra or early hook fails. Most tests clear the list
 * after the set-up so that only the change under test is left in it. The last test covers
 * component lookup instead, where adding and destroying must show at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"

namespace coil {
namespace {

// Writes every hook it hears into a shared journal, tagged with its name.
class Journal : public Component {
 public:
  Journal(std::vector<std::string>& out, std::string label) : out_(out), label_(std::move(label)) {}

 protected:
  void Awake() override { out_.push_back(label_ + ".Awake"); }
  void OnEnable() override { out_.push_back(label_ + ".OnEnable"); }
  void Start() override { out_.push_back(label_ + ".Start"); }
  void Update() override { out_.push_back(label_ + ".Update"); }
  void OnDisable() override { out_.push_back(label_ + ".OnDisable"); }
  void OnDestroy() override { out_.push_back(label_ + ".OnDestroy"); }

 private:
  std::vector<std::string>& out_;
  std::string label_;
};

TEST(Lifecycle, SceneObjectsWakeAfterTheBuildAndStartBeforeTheirFirstUpdate) {
  App app;
  std::vector<std::string> journal;
  app.world().scenes().Register("Scene", 0, [&](World& w) {
    w.CreateObject("a").AddComponent<Journal>(journal, "a");
    // Written between the two objects to show that a's hooks wait until the whole scene is built:
    // "built a" comes before a.Awake.
    journal.push_back("built a");
    w.CreateObject("b").AddComponent<Journal>(journal, "b");
  });
  app.world().LoadSceneNow("Scene");
  EXPECT_EQ(journal, (std::vector<std::string>{"built a", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

  journal.clear();
  app.Frame(1.0 / 60);
  // The start of b comes before the update of a: the starts form a pass of their own ahead of the
  // updates.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST(Lifecycle, AnObjectThatStartsInactiveIsCreatedAndStartedOnlyWhenFirstActivated) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& sleeper = app.world().CreateObject("sleeper", nullptr, false);
  // Active itself but under an inactive parent, so it must stay as silent as the sleeper.
  GameObject& child = app.world().CreateObject("child", &sleeper.transform());
  sleeper.AddComponent<Journal>(journal, "s");
  child.AddComponent<Journal>(journal, "c");
  runner.Step(3);
  EXPECT_TRUE(journal.empty());

  sleeper.SetActive(true);
  // The hooks run inside SetActive, before any frame: parent first, and each object's Awake
  // directly followed by its OnEnable.
  EXPECT_EQ(journal, (std::vector<std::string>{"s.Awake", "s.OnEnable", "c.Awake", "c.OnEnable"}));
  journal.clear();
  runner.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"s.Start", "c.Start", "s.Update", "c.Update"}));

  journal.clear();
  sleeper.SetActive(false);
  runner.Step();
  sleeper.SetActive(true);
  runner.Step();
  // Awake and Start happen once in a lifetime; enabling happens each time.
  EXPECT_EQ(journal, (std::vector<std::string>{"s.OnDisable", "c.OnDisable", "s.OnEnable", "c.OnEnable", "s.Update",
                                               "c.Update"}));
}

TEST(Lifecycle, DestroyWaitsForTheSweepAndDisablesBeforeDestroying) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& doomed = app.world().CreateObject("doomed");
  doomed.AddComponent<Journal>(journal, "d");
  runner.Step();
  journal.clear();
  app.world().Destroy(doomed);
  // A destroyed object can no longer be found at once, though its hooks have not run yet.
  EXPECT_EQ(app.world().FindObject("doomed"), nullptr);
  EXPECT_TRUE(journal.empty());
  runner.Step();
  // No d.Update here: the frame that sweeps the object away does not update it first.
  EXPECT_EQ(journal, (std::vector<std::string>{"d.OnDisable", "d.OnDestroy"}));
  EXPECT_EQ(app.world().objectCount(), 0u);
}

TEST(Lifecycle, DisablingAComponentStopsItsUpdatesOnly) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  auto& j = app.world().CreateObject("o").AddComponent<Journal>(journal, "o");
  runner.Step();
  journal.clear();
  j.SetEnabled(false);
  runner.Step(2);
  j.SetEnabled(true);
  runner.Step();
  // The two disabled frames leave nothing behind, and enabling again brings neither a second Awake
  // nor a second Start.
  EXPECT_EQ(journal, (std::vector<std::string>{"o.OnDisable", "o.OnEnable", "o.Update"}));
}

// The world keeps lists of what starts and what updates; whatever order things wake in, starts
// and updates run in creation order, as if every component were walked each frame.
TEST(Lifecycle, StartsAndUpdatesKeepCreationOrderWhateverWakesFirst) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& early = app.world().CreateObject("early", nullptr, false);
  // Created first but woken last, so creation order and waking order disagree.
  early.AddComponent<Journal>(journal, "e");
  app.world().CreateObject("late").AddComponent<Journal>(journal, "l");
  runner.Step();
  early.SetActive(true);
  runner.Step();
  // In the second frame e updates before l, although l has been running for a frame already.
  EXPECT_EQ(journal, (std::vector<std::string>{"l.Awake", "l.OnEnable", "l.Start", "l.Update", "e.Awake", "e.OnEnable",
                                               "e.Start", "e.Update", "l.Update"}));
}

class Waker : public Component {
 public:
  std::vector<GameObject*> wakes;
  // Start uses this without a null check, so it must be set before the first step.
  std::vector<std::string>* out = nullptr;

 protected:
  void Start() override {
    out->push_back("w.Start");
    for (GameObject* o : wakes) o->SetActive(true);
  }
};

// A Start that wakes others: those created after it start in the same pass, those created
// before it on the next frame.
TEST(Lifecycle, AStartThatWakesOthersStartsTheLaterOnesInTheSamePass) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& before = app.world().CreateObject("before", nullptr, false);
  before.AddComponent<Journal>(journal, "b");
  auto& waker = app.world().CreateObject("waker").AddComponent<Waker>();
  GameObject& after = app.world().CreateObject("after", nullptr, false);
  after.AddComponent<Journal>(journal, "a");
  waker.out = &journal;
  waker.wakes = {&before, &after};
  runner.Step();
  // The waker stands between the two. When it starts, the pass has gone by b, which only wakes,
  // but has yet to reach a, which starts and updates in this same frame. b gets no update before
  // its start.
  EXPECT_EQ(journal, (std::vector<std::string>{"w.Start", "b.Awake", "b.OnEnable", "a.Awake", "a.OnEnable", "a.Start",
                                               "a.Update"}));
  journal.clear();
  runner.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"b.Start", "b.Update", "a.Update"}));
}

// Activity in the hierarchy follows a change of parent, with the hooks it implies.
TEST(Lifecycle, MovingUnderAnInactiveParentDisablesAndBackEnables) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& shelf = app.world().CreateObject("shelf", nullptr, false);
  GameObject& box = app.world().CreateObject("box");
  GameObject& inner = app.world().CreateObject("inner", &box.transform());
  inner.AddComponent<Journal>(journal, "i");
  runner.Step();
  journal.clear();
  // Only box is moved; inner keeps its own active flag and goes quiet because an object above it
  // is inactive.
  box.transform().SetParent(&shelf.transform());
  EXPECT_FALSE(inner.activeInHierarchy());
  EXPECT_EQ(app.world().FindObject("inner"), nullptr);
  box.transform().SetParent(nullptr);
  EXPECT_TRUE(inner.activeInHierarchy());
  runner.Step();
  // Coming back enables inner again without a second Start, since it had already started in the
  // first step.
  EXPECT_EQ(journal, (std::vector<std::string>{"i.OnDisable", "i.OnEnable", "i.Update"}));
}

class Marker : public Component {};

// GetComponent remembers answers; adding and destroying components must still show at once.
TEST(Lifecycle, GetComponentSeesAddedComponentsAndForgetsDestroyedOnes) {
  App app;
  HeadlessRunner runner(app);
  GameObject& object = app.world().CreateObject("o");
  // Asked before anything is added, so that a remembered "none" would show up as a failure after
  // the next line.
  EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
  Marker& first = object.AddComponent<Marker>();
  EXPECT_EQ(object.GetComponent<Marker>(), &first);
  Marker& second = object.AddComponent<Marker>();
  // With two of a kind the first added is the answer, and the second does not replace it.
  EXPECT_EQ(object.GetComponent<Marker>(), &first);
  app.world().Destroy(first);
  // Holds before the sweep: a component marked for destruction is passed over at once, and the
  // step below must not change the answer.
  EXPECT_EQ(object.GetComponent<Marker>(), &second);
  runner.Step();
  EXPECT_EQ(object.GetComponent<Marker>(), &second);
  EXPECT_EQ(object.GetComponents<Marker>().size(), 1u);
  app.world().Destroy(object);
  // Destroying the object hides its components as well. The reference is still used here because
  // no frame has run since to sweep the object away.
  EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
}

}  // namespace
}  // namespace coil
