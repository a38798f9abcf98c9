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
    journal.push_back("built a");
    w.CreateObject("b").AddComponent<Journal>(journal, "b");
  });
  app.world().LoadSceneNow("Scene");
  EXPECT_EQ(journal, (std::vector<std::string>{"built a", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

  journal.clear();
  app.Frame(1.0 / 60);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST(Lifecycle, AnObjectThatStartsInactiveIsCreatedAndStartedOnlyWhenFirstActivated) {
  App app;
  HeadlessRunner runner(app);
  std::vector<std::string> journal;
  GameObject& sleeper = app.world().CreateObject("sleeper", nullptr, false);
  GameObject& child = app.world().CreateObject("child", &sleeper.transform());
  sleeper.AddComponent<Journal>(journal, "s");
  child.AddComponent<Journal>(journal, "c");
  runner.Step(3);
  EXPECT_TRUE(journal.empty());

  sleeper.SetActive(true);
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
  EXPECT_EQ(app.world().FindObject("doomed"), nullptr);
  EXPECT_TRUE(journal.empty());
  runner.Step();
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
  EXPECT_EQ(journal, (std::vector<std::string>{"o.OnDisable", "o.OnEnable", "o.Update"}));
}

}  // namespace
}  // namespace coil
