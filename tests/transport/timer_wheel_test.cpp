#include "transport/timer_wheel.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace coil::net {
namespace {

using namespace std::chrono_literals;
using Clock = TimerWheel::Clock;

struct Probe final : TimerWheel::Entry {
  Probe(std::string name, std::vector<std::string>& fired) : name(std::move(name)), fired(fired) {}
  void OnTimer() override {
    firedAt = Clock::now();
    fired.push_back(name);
    if (then) then();
  }
  std::string name;
  std::vector<std::string>& fired;
  Clock::time_point firedAt{};
  std::function<void()> then;
};

// A small wheel (a lap of 40 ms), so that anything left to wait a lap shows in the order.
class TimerWheelTest : public ::testing::Test {
 protected:
  // The I/O thread's part: sleep until the wheel asks, turn it. Returns the wake-ups.
  int Run() {
    int wakes = 0;
    while (const auto at = wheel.WakeAt()) {
      std::this_thread::sleep_until(*at);
      wheel.Turn();
      ++wakes;
    }
    return wakes;
  }
  TimerWheel wheel{10ms, 4};
  std::vector<std::string> fired;
};

TEST_F(TimerWheelTest, EntriesFireInDueOrderNeverEarlyAndNoneWaitsAnExtraLap) {
  const auto start = Clock::now();
  Probe late("late", fired), soon("soon", fired), mid("mid", fired), rescheduled("rescheduled", fired);
  // More than a tick apart, so in different slots; "late" more than a lap after "soon".
  wheel.Schedule(late, start + 55ms);
  wheel.Schedule(soon, start + 3ms);
  wheel.Schedule(mid, start + 27ms);
  // Scheduled for "now" from inside a firing: must come next, not a lap later.
  soon.then = [&] { wheel.Schedule(rescheduled, Clock::now()); };
  Run();
  EXPECT_EQ(fired, (std::vector<std::string>{"soon", "rescheduled", "mid", "late"}));
  for (Probe* p : {&late, &soon, &mid}) EXPECT_GE(p->firedAt, start) << p->name;
  EXPECT_GE(late.firedAt, start + 55ms);
  EXPECT_GE(mid.firedAt, start + 17ms);
  EXPECT_EQ(wheel.Waiting(), 0u);
}

TEST_F(TimerWheelTest, CancelledAndDestroyedEntriesNeverFire) {
  Probe kept("kept", fired), cancelled("cancelled", fired);
  auto destroyed = std::make_unique<Probe>("destroyed", fired);
  const auto due = Clock::now() + 15ms;
  wheel.Schedule(kept, due);
  wheel.Schedule(cancelled, due);
  wheel.Schedule(*destroyed, due);
  // A callback may remove others still waiting in its slot.
  Probe first("first", fired);
  wheel.Schedule(first, due - 5ms);
  first.then = [&] { destroyed.reset(); };
  wheel.Cancel(cancelled);
  Run();
  EXPECT_EQ(fired, (std::vector<std::string>{"first", "kept"}));
}

// An idle server thread must not wake once a tick: the wheel sleeps until its earliest entry,
// also one a few laps away, and an earlier entry scheduled later still wakes it in time.
TEST_F(TimerWheelTest, SleepsUntilItsEarliestEntryInsteadOfWakingEveryTick) {
  const auto start = Clock::now();
  Probe late("late", fired), early("early", fired);
  wheel.Schedule(late, start + 130ms);  // three laps away: 13 ticks
  wheel.Schedule(early, start + 25ms);
  const int wakes = Run();
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "late"}));
  EXPECT_GE(early.firedAt, start + 25ms);
  EXPECT_GE(late.firedAt, start + 130ms);
  EXPECT_EQ(wakes, 2);  // one per entry
}

// A stopping server cancels every entry; a wake-up left for a far one would keep its loop running.
TEST_F(TimerWheelTest, WithItsLastEntryCancelledTheWheelHoldsNoWait) {
  Probe far("far", fired);
  wheel.Schedule(far, Clock::now() + 5s);
  wheel.Cancel(far);
  EXPECT_FALSE(wheel.WakeAt());
  EXPECT_TRUE(fired.empty());
}

}  // namespace
}  // namespace coil::net
