/*
 * Advances a clock at half speed and checks which of its readings include time spent in the
 * background.
 */
#include <gtest/gtest.h>

#include "engine/time/time.h"

namespace coil {
namespace {

TEST(Time, TimeInTheBackgroundReachesOnlyTheRealTimeClock) {
  Time time;
  time.timeScale = 0.5;
  time.Advance(0.1);
  time.PassInBackground(12);
  time.Advance(0.1);
  // Real time is 0.1 + 12 + 0.1 = 12.2, while scaled time is 0.05 + 0.05 = 0.1.
  EXPECT_DOUBLE_EQ(time.unscaledTime, 12.2);
  EXPECT_DOUBLE_EQ(time.time, 0.1);
  EXPECT_DOUBLE_EQ(time.deltaTime, 0.05);
  EXPECT_EQ(time.frameCount, 2);
}

}  // namespace
}  // namespace coil
