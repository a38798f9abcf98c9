/*
 * Draws from seeded Random objects and checks the bounds, the repeatability and the scripted
 * values that can replace generated ones. Fixed seeds make the statistical checks repeat the same
 * way on each run.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/random/random.h"

namespace coil {
namespace {

TEST(Random, IntegersExcludeTheUpperBoundAndReachEveryOtherValue) {
  Random random(42);
  std::set<int> seen;
  // With 5000 draws over six values, a missing one points to the range and not to chance.
  for (int i = 0; i < 5000; ++i) {
    int face = random.Range(0, 6);
    ASSERT_GE(face, 0);
    ASSERT_LT(face, 6);
    seen.insert(face);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(random.Range(5, 5), 5);  // an empty range gives its lower bound
}

TEST(Random, FloatsStayWithinBothBounds) {
  Random random(7);
  // The extremes start outside the range on the wrong sides, so the first draw replaces both.
  float low = 10, high = 0;
  for (int i = 0; i < 20000; ++i) {
    float wait = random.Range(0.3f, 4.7f);
    ASSERT_GE(wait, 0.3f);
    ASSERT_LE(wait, 4.7f);
    low = std::min(low, wait);
    high = std::max(high, wait);
  }
  // About 45 of the 20000 draws should land in the 0.01 nearest each end, since 20000 * 0.01 / 4.4
  // is roughly 45.
  EXPECT_LT(low, 0.31f);
  EXPECT_GT(high, 4.69f);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
  Random a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    differs |= x != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

TEST(Random, ScriptedDrawsServeTheirPurposeFirstThenAnyThenTheGenerator) {
  Random random(1);
  random.Script("dice", {5, 0});
  random.Script("*", {2});
  EXPECT_EQ(random.Range(0, 3, "layout"), 2);  // from the catch-all
  EXPECT_EQ(random.Range(0, 6, "dice"), 5);
  EXPECT_EQ(random.Range(0, 6, "dice"), 0);
  EXPECT_EQ(random.ScriptedLeft("dice"), 0u);
  random.Script("bot_wait", {0.3});
  EXPECT_FLOAT_EQ(random.Range(0.3f, 4.7f, "bot_wait"), 0.3f);
  // 6 lies outside the half-open range 0 to 6, so a scripted value is checked against the bounds
  // and not clamped.
  random.Script("dice", {6});
  EXPECT_THROW(random.Range(0, 6, "dice"), std::out_of_range);
}

}  // namespace
}  // namespace coil
