/*
 * Checks how a dotted path is looked up in a JSON state and how the value found is compared with
 * text. The tests share one constant state: FindPath returns a pointer into it or null, and that
 * result goes on to Matches or Compare. Matches needs a value, so its cases use paths that exist,
 * while Compare also takes the null of a missing path.
 */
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
  // Array steps count from zero, so 1 picks the second piece.
  EXPECT_EQ(*FindPath(STATE, "pieces.1.square"), 100);
  EXPECT_EQ(*FindPath(STATE, "results.rows.0.name"), "You");
  EXPECT_EQ(*FindPath(STATE, ""), STATE);
}

TEST(JsonPath, PathsThatLeadNowhereAreNull) {
  // A trailing dot counts as one more, empty step, so "pieces." finds nothing although the wholly
  // empty path gives the root.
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
  // Numbers match by value, so 2.0 equals 2. A text matches with or without its quotes, but only
  // as a whole: 250 does not match "1250".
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

TEST(JsonPath, ComparisonsOrderNumbersAndLookInsideArraysTextsAndObjects) {
  struct Case {
    const char* path;
    Comparison comparison;
    const char* value;
    bool holds;
  };
  const Case cases[] = {
      {"whosTurn", Comparison::Less, "3", true},          {"whosTurn", Comparison::Less, "2", false},
      {"whosTurn", Comparison::LessOrEqual, "2", true},   {"time", Comparison::Greater, "12", true},
      {"time", Comparison::GreaterOrEqual, "12.5", true}, {"whosTurn", Comparison::NotEqual, "2", false},
      {"activePlayers", Comparison::Contains, "1", true}, {"activePlayers", Comparison::Contains, "5", false},
      {"results.rows.0.name", Comparison::Contains, "o", true},
      {"results.rows.0", Comparison::Contains, "reward", true},
      {"whosTurn", Comparison::Present, "", true},        {"whoseTurn", Comparison::Absent, "", true},
      {"whoseTurn", Comparison::Present, "", false},      {"nothing", Comparison::Absent, "", true},
  };
  Json state = STATE;
  // A field that is there but null must count as absent, just like a missing one.
  state["nothing"] = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " " << ComparisonName(c.comparison) << " " << c.value);
    CompareResult result = Compare(FindPath(state, c.path), c.comparison, c.value);
    EXPECT_EQ(result.holds, c.holds);
    EXPECT_EQ(result.problem, "");
  }
  // A comparison that makes no sense, such as ordering a name against a number, has to report a
  // problem and not merely fail to hold. The table above checks the reverse: a plain false leaves
  // the problem empty.
  EXPECT_NE(Compare(FindPath(state, "results.rows.0.name"), Comparison::Less, "3").problem, "");
  EXPECT_NE(Compare(FindPath(state, "whosTurn"), Comparison::Less, "three").problem, "");
}

}  // namespace
}  // namespace coil::scenario
