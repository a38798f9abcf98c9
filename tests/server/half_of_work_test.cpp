/*
 * Checks which threads' work is picked to move, given the number of events each one handled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/io_runners.h"

namespace coil::server {
namespace {

struct Case {
  const char* name;
  std::vector<uint64_t> events;
  std::vector<size_t> given;
};

TEST(HalfOfWork, GivesAboutHalfTheWorkNeverAllOrNone) {
  // `given` holds indexes into `events`, not counts. With {10, 900, 10, 10} the answer is {1}:
  // that one entry carries 900 of 930 events, so it goes alone.
  const Case cases[] = {
      {"one thread stays", {500}, {}},
      {"two even", {300, 300}, {0}},
      {"four even: two", {100, 100, 100, 100}, {0, 1}},
      {"fifteen even: seven", std::vector<uint64_t>(15, 40), {0, 1, 2, 3, 4, 5, 6}},
      {"the big one alone", {10, 900, 10, 10}, {1}},
      {"big and small against the rest", {50, 60, 300, 200, 90}, {2, 4}},
      {"no events: half by count", {0, 0, 0, 0}, {0, 1}},
      {"only one works: it goes", {0, 0, 700}, {2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HalfOfWork(c.events), c.given) << c.name;
  }
}

}  // namespace
}  // namespace coil::server
