/*
 * Checks who hears a raise of Event: listeners are added under a key, the address of some object,
 * and write to a string or counter when called. The cases cover changing the list in the middle of
 * a raise, several listeners under one key, and a listener whose owner is gone.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace coil {
namespace {

TEST(Event, ARaiseReachesTheListenersRegisteredWhenItBegan) {
  Event<int> event;
  std::string calls;
  int a = 0, b = 0, c = 0;
  event.Add(&a, [&](int) {
    calls += "a";
    event.Remove(&b);                              // b still hears this raise
    event.Add(&c, [&](int) { calls += "c"; });     // c hears only the next
  });
  event.Add(&b, [&](int) { calls += "b"; });
  event.Raise(1);
  EXPECT_EQ(calls, "ab");
  calls.clear();
  event.Raise(2);
  // The second raise adds c once more, but that copy too must wait for the next raise, so only one
  // c is heard.
  EXPECT_EQ(calls, "ac");
}

TEST(Event, EachRegistrationIsCalledAndRemoveTakesTheLastAdded) {
  Event<> event;
  std::string calls;
  int key = 0;
  event.Add(&key, [&] { calls += "1"; });
  event.Add(&key, [&] { calls += "2"; });
  event.Remove(&key);
  event.Raise();
  EXPECT_EQ(calls, "1");
  event.Remove(&key);
  event.Remove(&key);  // nothing left: harmless
  event.Raise();
  EXPECT_EQ(calls, "1");
}

TEST(Event, AListenerWhoseOwnerDiedIsNeverCalled) {
  Event<> event;
  int calls = 0;
  auto owner = std::make_unique<LifeToken>();
  event.Add(owner.get(), [&] { ++calls; }, owner->Watcher());
  owner.reset();
  event.Raise();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(event.Count(), 0u);
}

}  // namespace
}  // namespace coil
