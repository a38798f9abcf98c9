/*
 * Moves a circle over a box to count enter events, and plays animator clips to check when their
 * end events fire. Both tests advance a headless runner and then read what a counter component or
 * an event handler has recorded.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_runner.h"
#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/physics/trigger_area.h"

namespace coil {
namespace {

class EnterCounter : public Component {
 public:
  int enters = 0;
  std::string lastTag;

 protected:
  void OnTriggerEnter2D(TriggerArea& other) override {
    ++enters;
    lastTag = other.gameObject().tag();
  }
};

TEST(TriggerArea, OneEnterPerNewOverlap) {
  App app;
  HeadlessRunner runner(app);
  GameObject& piece = app.world().CreateObject("piece");
  piece.AddComponent<TriggerArea>().boxSize = {0.4f, 0.4f};
  auto& counter = piece.AddComponent<EnterCounter>();
  GameObject& snake = app.world().CreateObject("rattle");
  snake.SetTag("Rattle");
  auto& circle = snake.AddComponent<TriggerArea>();
  circle.shape = TriggerArea::Shape::Circle;
  circle.radius = 0.3f;
  snake.transform().localPosition = {3, 0, 0};

  // Gives the circle's position for one frame and the running total of enters expected after it.
  // At 0.4 the areas overlap and at 1 they do not, so moving from 0.4 to 0.1 and 0 adds nothing,
  // while going out to 2 and back to 0.2 adds one.
  struct Step {
    float x;
    int enters;
  };
  // Sweeps across the piece, stays on it, leaves, and comes back.
  for (Step s : {Step{1, 0}, Step{0.4f, 1}, Step{0.1f, 1}, Step{0, 1}, Step{2, 1}, Step{0.2f, 2}}) {
    snake.transform().localPosition.x = s.x;
    runner.Step();
    EXPECT_EQ(counter.enters, s.enters) << "rattlesnake at x = " << s.x;
  }
  EXPECT_EQ(counter.lastTag, "Rattle");

  // Switching an area off and on while overlapping is a new overlap.
  circle.SetEnabled(false);
  // A frame runs while the circle is off, so switching it on again counts as a third enter.
  runner.Step();
  circle.SetEnabled(true);
  runner.Step();
  EXPECT_EQ(counter.enters, 3);
}

TEST(Animator, AClipEndCallsItsEventOnceAndTriggersNeedTheAnimatorEnabled) {
  App app;
  HeadlessRunner runner(app);
  GameObject& dice = app.world().CreateObject("dice");
  auto& animator = dice.AddComponent<Animator>();
  animator.AddClip({"Idle", 0, true, "", 0, ""});
  // Roll lasts 0.5 s, does not loop and names DiceResult as its event, which passes on the 0 given
  // after it.
  animator.AddClip({"Roll", 0.5, false, "DiceResult", 0, ""});
  animator.AddTrigger("Dice", "Roll");
  std::vector<int> results;
  animator.Event("DiceResult").Add([&](int arg) { results.push_back(arg); });

  animator.SetEnabled(false);
  animator.SetTrigger("Dice");
  // One second is twice Roll's length, so a trigger accepted while disabled would have shown a
  // result by now.
  runner.AdvanceSeconds(1);
  EXPECT_TRUE(results.empty());

  animator.SetEnabled(true);
  animator.SetTrigger("Dice");
  EXPECT_EQ(animator.currentClip(), "Roll");
  runner.AdvanceSeconds(0.45);
  EXPECT_TRUE(results.empty());
  // The total is now 0.55 s, past the 0.5 s end: the event fires and the animator is back in Idle.
  runner.AdvanceSeconds(0.1);
  EXPECT_EQ(results, std::vector<int>{0});
  EXPECT_EQ(animator.currentClip(), "Idle");
  runner.AdvanceSeconds(1);
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
}  // namespace coil
