#include "app/scenario/json_path.h"

#include <gtest/gtest.h>

namespace coil::scenario {
namespace {

const Json STATE = Json::parse(R"({
  "whosTurn": 2, "isGameOver": true, "activePlayers": [0, 1, 2], "time": 12.5,
  "pieces": [{"square": 1}, {"square": 100}],
  "results": {"rows": [{"rank": 1, "name": "You", "reward": "1250"}]}
})");

TEST(JsonPath, FindsFieldsAndArrayEntries) {
  EXPECT_EQ(*FindPath(STATE, "whosTurn"), 2);
  EXPECT_EQ(*FindPath(STATE, "pieces.1.square"), 100);
  EXPECT_EQ(*FindPath(STATE, "results.rows.0.name"), "You");
  EXPECT_EQ(*FindPath(STATE, ""), STATE);
}

TEST(JsonPath, PathsThatLeadNowhereAreNull) {
  for (const char* path : {"whoseTurn", "pieces.2.square", "pieces.x", "pieces.-1", "whosTurn.value", "pieces."}) {
    EXPECT_EQ(FindPath(STATE, path), nullptr) << path;
  }
}

TEST(JsonPath, ValuesMatchAsJsonOrAsPlainText) {
  struct Case {
    const char* path;
    const char* value;
    bool matches;
  };
  const Case cases[] = {
      {"whosTurn", "2", true},         {"whosTurn", "3", false},
      {"whosTurn", "2.0", true},       {"time", "12.5", true},
      {"isGameOver", "true", true},    {"isGameOver", "false", false},
      {"activePlayers", "[0,1,2]", true}, {"activePlayers", "[0, 1]", false},
      {"results.rows.0.name", "You", true}, {"results.rows.0.name", "\"You\"", true},
      {"results.rows.0.reward", "1250", true}, {"results.rows.0.reward", "250", false},
      {"whosTurn", "two", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matches(*FindPath(STATE, c.path), c.value), c.matches) << c.path << " " << c.value;
  }
}

}  // namespace
}  // namespace coil::scenario
