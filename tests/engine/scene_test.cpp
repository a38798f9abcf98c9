/*
 * Loads scenes into a world and checks what survives the change, what happens to an unknown scene
 * name and when an app's registered instance reads null. Keeper registers itself as the app's
 * instance on waking, and the load test returns to the scene that creates it to provoke a second
 * copy.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"

namespace coil {
namespace {

// The persistent-manager pattern: the first one survives loads, a later copy destroys itself.
class Keeper : public Component {
 public:
  int updates = 0;

 protected:
  void Awake() override {
    // A later copy returns before SetInstance, so the first Keeper stays registered.
    if (app().Instance<Keeper>()) {
      world().Destroy(gameObject());
      return;
    }
    app().SetInstance(this);
    world().DontDestroyOnLoad(gameObject());
  }
  void Update() override { ++updates; }
};

TEST(SceneLoad, KeptObjectsSurviveAndALaterDuplicateDestroysItself) {
  App app;
  HeadlessRunner runner(app);
  app.world().scenes().Register("MainMenu", 0, [](World& w) {
    GameObject& manager = w.CreateObject("GameManager");
    manager.AddComponent<Keeper>();
    // Only the manager is marked as kept; its child survives because it hangs under the manager's
    // transform.
    w.CreateObject("child of manager", &manager.transform());
    w.CreateObject("menu only");
  });
  app.world().scenes().Register("MainScene", 1, [](World& w) { w.CreateObject("board"); });
  app.world().LoadSceneNow("MainMenu");
  Keeper* first = app.Instance<Keeper>();
  ASSERT_NE(first, nullptr);
  runner.Step();

  // LoadScene only requests the change, which the next frame carries out, unlike LoadSceneNow
  // above.
  app.world().LoadScene("MainScene");
  runner.Step();
  EXPECT_EQ(app.world().FindObject("menu only"), nullptr);
  EXPECT_NE(app.world().FindObject("board"), nullptr);
  EXPECT_NE(app.world().FindObject("child of manager"), nullptr);
  EXPECT_EQ(app.Instance<Keeper>(), first);

  app.world().LoadScene("MainMenu");
  runner.Step(2);
  EXPECT_EQ(app.world().FindObjectsOfType<Keeper>().size(), 1u);
  EXPECT_EQ(app.Instance<Keeper>(), first);
  // One frame, then one, then two: 1 + 1 + 2 = 4 updates, so the first Keeper ran in each frame
  // across both loads.
  EXPECT_EQ(first->updates, 4);
}

TEST(SceneLoad, AnUnknownSceneIsLoggedAndIgnored) {
  App app;
  app.world().LoadScene("Nowhere");
  EXPECT_FALSE(app.world().isSceneLoadPending());
  EXPECT_FALSE(app.log().lines().empty());
}

TEST(SceneLoad, InstancesReadNullOnceTheirComponentIsDestroyed) {
  App app;
  HeadlessRunner runner(app);
  GameObject& object = app.world().CreateObject("k");
  object.AddComponent<Keeper>();
  ASSERT_NE(app.Instance<Keeper>(), nullptr);
  app.world().Destroy(object);
  runner.Step();
  EXPECT_EQ(app.Instance<Keeper>(), nullptr);
}

}  // namespace
}  // namespace coil
