// The analytics seam, the JSON lines file, and the events the match sends through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/headless_analytics.h"
#include "backends/local/json_lines_analytics.h"
#include "match/match_fixture.h"
#include "match/ui_manager.h"
#include "services/game_analytics.h"
#include "support/recording_analytics.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checks analytics from the names of the events to the files they end up in. The writer tests work
// on real files in a temporary folder that is emptied first, and read them back one JSON value per
// line. The match tests put a recording SDK into the app before a match is launched and then look
// at the order and number of events it received. The last test feeds hand-written lines to the
// summary that counts events and adds up currencies.
fs::path FreshFolder(const std::string& name) {
  fs::path folder = fs::path(::testing::TempDir()) / ("coilrush_analytics_" + name);
  fs::remove_all(folder);
  return folder;
}

// Parsing throws on a broken or blank line, so a half-written event fails the test. A file that
// cannot be opened gives an empty list.
std::vector<json> ReadLines(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(AnalyticsEvents, NamesUseTheExactSeparatorsAndPrefixes) {
  struct Case {
    std::string built;
    const char* want;
  };
  // The bot flag wins over the offline flag: a match with both set is named online_bot. A power-up
  // number past the five known ones gives an empty name, as 6 does here.
  const Case cases[] = {
      {GameStartedEvent(MatchModeName(true, false, false), 3), "game_started:offline:players_3"},
      {GameStartedEvent(MatchModeName(true, true, false), 4), "game_started:online_bot:players_4"},
      {GameEndedEvent(MatchModeName(false, false, false), 2), "game_ended:online:players_2"},
      {GameEndedEvent(MatchModeName(false, false, true), 4), "game_ended:private:players_4"},
      {PowerupUsedEvent(1), "powerup_used:shield"},
      {PowerupUsedEvent(2), "powerup_used:magnet"},
      {PowerupUsedEvent(3), "powerup_used:boost"},
      {PowerupUsedEvent(4), "powerup_used:swap"},
      {PowerupUsedEvent(5), "powerup_used:freeze"},
      {PowerupUsedEvent(6), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.want);
}

TEST(JsonLinesAnalytics, WritesEveryKindAsOneLineWithItsFields) {
  // The folder does not exist yet, so the writer has to make both levels of it.
  fs::path file = FreshFolder("kinds") / "state" / "analytics.jsonl";
  JsonLinesAnalytics sdk({.file = file});
  sdk.AddDesignEvent("session:guest");  // before the start: kept and written by it
  sdk.Initialize();
  sdk.AddResourceEvent(platform::ResourceFlow::Sink, "gems", 5, "powerup_purchased", "shield");
  sdk.AddBusinessEvent("USD", 50, "gems_pack", "gems20", "shop");
  sdk.AddAdEvent(platform::AdAction::RewardReceived, platform::AdType::RewardedVideo, "house", "main_menu");
  sdk.AddErrorEvent(platform::ErrorSeverity::Info, "Purchase Failed Reason UserCancelled");
  std::vector<json> lines = ReadLines(file);
  // One event queued before the start and four sent after it; the queued one comes first in the
  // file.
  ASSERT_EQ(lines.size(), 5u);
  // Whole objects are compared, so a missing or extra field fails while the order of keys does not
  // matter. Numbers compare by value, so 5 and 5.0 are equal.
  EXPECT_EQ(lines[0], (json{{"kind", "design"}, {"event", "session:guest"}}));
  EXPECT_EQ(lines[1], (json{{"kind", "resource"}, {"flow", "sink"}, {"currency", "gems"}, {"amount", 5.0},
                            {"itemType", "powerup_purchased"}, {"itemId", "shield"}}));
  EXPECT_EQ(lines[2], (json{{"kind", "business"}, {"currency", "USD"}, {"amountInCents", 50},
                            {"itemType", "gems_pack"}, {"itemId", "gems20"}, {"cartType", "shop"}}));
  EXPECT_EQ(lines[3], (json{{"kind", "ad"}, {"action", "reward_received"}, {"adType", "rewarded_video"},
                            {"adNetwork", "house"}, {"placement", "main_menu"}}));
  EXPECT_EQ(lines[4]["message"], "Purchase Failed Reason UserCancelled");
}

TEST(JsonLinesAnalytics, RotatesAtItsSizeLimitKeepingTheNewestFiles) {
  fs::path file = FreshFolder("rotate") / "analytics.jsonl";
  // The 40 event names alone take 1,230 characters, more than the live file and two kept ones can
  // hold at 200 bytes each. The oldest events must therefore be dropped, and a third kept file
  // must not appear.
  JsonLinesAnalytics sdk({.file = file, .maxBytes = 200, .keptFiles = 2});
  sdk.Initialize();
  for (int i = 0; i < 40; ++i) sdk.AddDesignEvent("game_started:offline:players_" + std::to_string(i));
  EXPECT_LE(fs::file_size(file), 200u);
  EXPECT_TRUE(fs::exists(file.string() + ".1"));
  EXPECT_TRUE(fs::exists(file.string() + ".2"));
  EXPECT_FALSE(fs::exists(file.string() + ".3"));
  // Nothing of the newest lines is lost: the live file ends with the last event, .1 runs on into it.
  std::vector<json> live = ReadLines(file);
  std::vector<json> older = ReadLines(file.string() + ".1");
  ASSERT_FALSE(live.empty());
  EXPECT_EQ(live.back()["event"], "game_started:offline:players_39");
  std::string lastOlder = older.back()["event"];
  std::string firstLive = live.front()["event"];
  // Takes the number after the last underscore, since game_started has one too. If the older file
  // ends with players_36, the live one must begin with players_37, with no event lost or repeated
  // at the rotation.
  EXPECT_EQ(std::stoi(lastOlder.substr(lastOlder.rfind('_') + 1)) + 1, std::stoi(firstLive.substr(firstLive.rfind('_') + 1)));
}

TEST(JsonLinesAnalytics, AFolderThatCannotBeMadeFailsTheStartButNotTheGame) {
  fs::path folder = FreshFolder("blocked");
  fs::create_directories(folder);
  // The temporary stream closes at the end of this statement, leaving a plain file named state, so
  // no folder can be made beneath that path.
  std::ofstream(folder / "state") << "a file where the folder should be";
  JsonLinesAnalytics sdk({.file = folder / "state" / "coilrush" / "analytics.jsonl"});
  // The filesystem library's own error type derives from runtime_error, so it would satisfy this
  // check as well.
  EXPECT_THROW(sdk.Initialize(), std::runtime_error);

  App app;
  app.Shared<ServiceHub>().analytics = std::make_unique<JsonLinesAnalytics>(
      JsonLinesOptions{.file = folder / "state" / "coilrush" / "analytics.jsonl"});
  // The same failure through the game's wrapper: neither the start nor the event after it may
  // throw, and the last thing logged must be a warning.
  GameAnalytics(app).Initialize();
  GameAnalytics(app).Design("session:guest");
  EXPECT_EQ(app.log().lines().back().level, DebugLog::Level::Warning);
}

class MatchAnalytics : public MatchFixture {};

// Starting fails in both passes. In the first the SDK still takes events, in the second each event
// throws too, and the match has to reach its end either way.
TEST_F(MatchAnalytics, AnSdkThatThrowsAtItsStartOrOnEveryEventLeavesTheMatchRunning) {
  for (bool throwOnEvents : {false, true}) {
    app = std::make_unique<App>();
    runner = std::make_unique<HeadlessRunner>(*app);
    // The recorder goes in before StartApp, so that the start of the app is what calls its
    // Initialize.
    RecordingAnalytics& sdk = RecordAnalytics(*app);
    sdk.throwOnInitialize = true;
    sdk.throwOnEvents = throwOnEvents;
    StartApp(*app);
    runner->Step();
    // A failed start is not tried again.
    EXPECT_EQ(sdk.initializations, 1);
    Launch({.players = 2, .playerAuto = true});
    EXPECT_TRUE(RunToGameOver()) << "throwOnEvents " << throwOnEvents;
    // Events are still sent after a failed start, so the list stays empty only in the pass where
    // sending throws.
    EXPECT_EQ(sdk.events.empty(), throwOnEvents);
  }
}

TEST_F(MatchAnalytics, AMatchReportsItsStartItsPrizeAndItsEnd) {
  struct Case {
    bool bot;
    const char* started;
    const char* ended;
  };
  for (const Case& c : {Case{false, "design:game_started:offline:players_2", "design:game_ended:offline:players_2"},
                        Case{true, "design:game_started:online_bot:players_2", "design:game_ended:online_bot:players_2"}}) {
    app.reset();
    Boot();
    // Recording begins between boot and launch, so the first event in the list is the bet of this
    // match.
    RecordingAnalytics& sdk = RecordAnalytics(*app);
    // Just enough for the bet of 100.
    app->settings().SetInt("TotalCoins", 100);
    Launch({.players = 2, .board = Boards::Cobra, .botMatch = c.bot, .bet = 100, .playerAuto = true});
    ASSERT_TRUE(RunToGameOver());
    // The prize and the closing events are read only once the results are on screen.
    ASSERT_TRUE(Step([&] { return app->Instance<UIManager>()->resultsShown(); }));
    EXPECT_EQ(sdk.events.front(), "resource:sink:coins:100:bet_amount:Cobra");
    EXPECT_EQ(sdk.events[1], c.started);
    // Player 0 is the one whose prize is reported: first in the ranking gives rank_1, and with two
    // players anything else is rank_2.
    int rank = Manager()->playerRanking.front() == 0 ? 1 : 2;
    EXPECT_TRUE(sdk.Has("resource:source:coins:" + std::to_string(app->Instance<UIManager>()->creditedPrize()) +
                        ":game_over:rank_" + std::to_string(rank)));
    EXPECT_EQ(sdk.events.back(), c.ended);
    // The end must be reported once, although the match ending and the results showing are
    // separate moments.
    EXPECT_EQ(sdk.Count(c.ended), 1);
  }
}

TEST(AnalyticsSummary, CountsEventsAndAddsTheFlowsOfEachCurrency) {
  std::istringstream file(
      R"({"kind":"design","event":"game_started:offline:players_2"}
{"kind":"design","event":"game_started:offline:players_2"}
{"kind":"resource","flow":"source","currency":"coins","amount":40,"itemType":"rewarded_video","itemId":"ad_1"}
{"kind":"resource","flow":"sink","currency":"coins","amount":100,"itemType":"bet_amount","itemId":"Classic"}
{"kind":"resource","flow":"sink","currency":"gems","amount":5,"itemType":"powerup_purchased","itemId":"shield"}
not json

{"kind":"ad","action":"request","adType":"rewarded_video","adNetwork":"house","placement":"main_menu"}
)");
  AnalyticsSummary summary;
  SummariseAnalytics(file, "a.jsonl", summary);
  const json& s = summary.summary;
  // Of the eight lines six are valid events; the bad one is counted on its own and the blank one
  // not at all.
  EXPECT_EQ(s["lines"], 6);
  EXPECT_EQ(s["bad"], 1);
  // The number is the position in the file, counted from 1.
  EXPECT_EQ(summary.problems, (std::vector<std::string>{"a.jsonl:6: not an analytics event"}));
  EXPECT_EQ(s["events"]["game_started:offline:players_2"], 2);
  // An ad event is counted under its type, action and placement; the network is left out of the
  // key.
  EXPECT_EQ(s["events"]["ad:rewarded_video:request:main_menu"], 1);
  EXPECT_EQ(s["resources"]["coins"], (json{{"in", 40.0}, {"out", 100.0}}));
  // A currency that was only spent still gets an "in" of 0.
  EXPECT_EQ(s["resources"]["gems"], (json{{"in", 0.0}, {"out", 5.0}}));
}

}  // namespace
}  // namespace coil::test
