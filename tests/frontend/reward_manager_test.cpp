/*
 * Checks the daily reward: which day is due, what it grants, and what is stored for the next time.
 * Some tests hand CheckRewardDay a moment directly; others run OfferReward, which waits for the
 * internet clock and refuses a time it cannot believe before any reward is given. The streak, its
 * timer and the totals sit in the phone's settings, so tests that loop over cases put them back
 * before each one. Without a stored welcome reward the first check gives that instead of a day,
 * which is why the streak tests mark it as given first.
 */
#include "frontend/reward_manager.h"

#include <gtest/gtest.h>

#include "match/cloud_save_hook.h"
#include "frontend/login_fixture.h"
#include "frontend/reward_timer.h"
#include "match/game_manager.h"

namespace coil {
namespace {

using namespace std::chrono;
using testing::Phone;
using testing::T0;

struct RewardTest : ::testing::Test {
  RewardTest() {
    phone.settings().SetInt("SavedLocally", 1);  // a device already in cloud save
    phone.Start();
  }
  RewardManager& rewards() { return *phone.rewards; }
  bool Shown(GameObject* o) { return o->activeSelf(); }
  int Saves() { return phone.app->Shared<CloudSaveHook>().requests; }
  // As after the welcome reward: a streak whose next day is `day`, last rewarded at `last`.
  void Streak(int day, system_clock::time_point last) {
    // Goes through the GameManager, so the phone must have been started. The timer is written in
    // the same form the rewards use.
    phone.app->Instance<GameManager>()->SetWelcomeReward(true);
    phone.settings().SetInt("RewardDay", day);
    phone.settings().SetString("RewardTimer", FormatRewardTimer(last));
  }
  Phone phone;
};

TEST_F(RewardTest, TheFirstCheckGivesTheWelcomeRewardInPlaceOfDayOne) {
  // Counted from here, since starting the phone may have asked for saves already. The seven grants
  // are coins, gems and the five power-ups.
  const int savesBefore = Saves();
  rewards().CheckRewardDay(T0);
  EXPECT_EQ(phone.Coins(), 1000);
  EXPECT_EQ(phone.Gems(), 50);
  for (const char* stock : {"TotalShields", "TotalBoosts", "TotalMagnets", "TotalFreezes", "TotalSwappings"}) {
    EXPECT_EQ(phone.settings().GetInt(stock, 0), 1) << stock;
  }
  EXPECT_TRUE(Shown(rewards().welcomeRewardPanel));
  EXPECT_TRUE(Shown(rewards().rewardPanel));
  EXPECT_EQ(phone.settings().GetInt("welcome_reward", 0), 1);
  // The welcome stands for day 1, so the streak goes on with day 2.
  EXPECT_EQ(phone.settings().GetInt("RewardDay", 0), 2);
  EXPECT_EQ(phone.settings().GetString("RewardTimer", ""), "2026-12-23T08:00:00.0000000Z");
  EXPECT_TRUE(phone.analytics.Has("resource:source:coins:1000:welcome_reward:day_1"));
  EXPECT_TRUE(phone.analytics.Has("resource:source:gems:50:welcome_reward:day_1"));
  // Seven grants, the register's own save and the check's.
  EXPECT_EQ(Saves() - savesBefore, 9);

  // Closes both panels; the reward was granted by the check, not by this call.
  rewards().RewardDay();
  EXPECT_FALSE(Shown(rewards().welcomeRewardPanel));
  EXPECT_FALSE(Shown(rewards().rewardPanel));
}

// A day is due from 24 hours on and the streak breaks at 48, so the cases stand a minute before
// and exactly on each limit. When nothing is due, the day, the timer and AdValue must stay as they
// were.
TEST_F(RewardTest, TheDayFollowsTheHoursSinceTheLastReward) {
  const struct {
    minutes since;
    int coins;
    int gems;
    int nextDay;
    bool timerMoved;
    bool adValueReset;
  } cases[] = {
      {hours(23) + minutes(59), 0, 0, 2, false, false},
      {hours(24), 0, 10, 3, true, true},        // day 2: allDays[1] gems
      {hours(47) + minutes(59), 0, 10, 3, true, true},
      {hours(48), 100, 0, 2, true, true},       // broken: day 1 again, its coins at once
      {-hours(5), 0, 0, 2, false, false},       // a clock behind the stored time
  };
  for (const auto& c : cases) {
    phone.settings().SetInt("TotalCoins", 0);
    phone.settings().SetInt("TotalGems", 0);
    phone.settings().SetInt("AdValue", 7);
    // Back to day 2 at T0, because the case before may have moved both.
    Streak(2, T0);
    rewards().CheckRewardDay(T0 + c.since);
    const std::string at = std::to_string(c.since.count()) + " minutes";
    EXPECT_EQ(phone.Coins(), c.coins) << at;
    EXPECT_EQ(phone.Gems(), c.gems) << at;
    EXPECT_EQ(phone.settings().GetInt("RewardDay", 0), c.nextDay) << at;
    EXPECT_EQ(phone.settings().GetString("RewardTimer", ""), FormatRewardTimer(c.timerMoved ? T0 + c.since : T0)) << at;
    // The 7 set above is only a mark: it survives when no reward was given and becomes 0 when one
    // was.
    EXPECT_EQ(phone.settings().GetInt("AdValue", -1), c.adValueReset ? 0 : 7) << at;
  }
}

TEST_F(RewardTest, FromDayNineEveryDayGivesTenCoinsAndFiveGems) {
  // The table has eight days, so 9 is the first one past its end.
  for (int day : {9, 10, 30}) {
    phone.settings().SetInt("TotalCoins", 0);
    phone.settings().SetInt("TotalGems", 0);
    Streak(day, T0);
    // 25 hours lies inside the window in which the streak goes on.
    rewards().CheckRewardDay(T0 + hours(25));
    EXPECT_EQ(phone.Coins(), 10);
    EXPECT_EQ(phone.Gems(), 5);
    EXPECT_EQ(rewards().rewardCoinValue->text, "10");
    EXPECT_EQ(rewards().rewardGemValue->text, "5");
    EXPECT_TRUE(Shown(rewards().coin_img));
    EXPECT_TRUE(Shown(rewards().gem_img));
    EXPECT_EQ(phone.settings().GetInt("RewardDay", 0), day + 1);
  }
  EXPECT_TRUE(phone.analytics.Has("resource:source:coins:10:daily_reward:day_30"));
}

TEST_F(RewardTest, TableDaysShowOnlyTheirOwnCurrency) {
  // Day 3 takes allDays[2], 200 coins. Odd days of the table give coins and even ones gems.
  Streak(3, T0);
  rewards().CheckRewardDay(T0 + hours(30));
  EXPECT_EQ(phone.Coins(), 200);
  EXPECT_EQ(rewards().rewardCoinValue->text, "200");
  EXPECT_TRUE(Shown(rewards().coin_img));
  EXPECT_FALSE(Shown(rewards().gem_img));
  EXPECT_FALSE(rewards().rewardGemValue->gameObject().activeSelf());
}

TEST_F(RewardTest, ATimerThatDoesNotReadBackCountsAsNone) {
  // The last: a time no clock could give, which would otherwise hold every reward back.
  for (const char* stored : {"", "yesterday", "2026-13-01T00:00:00.0000000Z", "2100-01-01T00:00:00.0000000Z"}) {
    phone.settings().SetInt("TotalCoins", 0);
    // Day 5 would give 300, so the 100 below shows that the streak was dropped.
    Streak(5, T0);
    // After Streak, which writes a good timer of its own. Had that one counted, a check at T0
    // would give nothing, as no time has passed.
    phone.settings().SetString("RewardTimer", stored);
    rewards().CheckRewardDay(T0);
    EXPECT_EQ(phone.Coins(), 100) << '"' << stored << "\": day 1 again";
    EXPECT_EQ(phone.settings().GetString("RewardTimer", ""), FormatRewardTimer(T0));
  }
}

TEST_F(RewardTest, ADayBelowOneFromTheCloudIsDayOne) {
  // Day 0 would look one place before the start of the table. It is taken as day 1, which gives
  // 100 and leads to day 2.
  Streak(0, T0);
  rewards().CheckRewardDay(T0 + hours(24));
  EXPECT_EQ(phone.Coins(), 100);
  EXPECT_EQ(phone.settings().GetInt("RewardDay", 0), 2);
}

TEST_F(RewardTest, OlderRecordsInTheCultureFormStillCount) {
  const struct {
    const char* text;
    system_clock::time_point moment;
  } cases[] = {
      {"12/23/2026 8:00:00 AM", T0},
      {"12/23/2026 8:00:00 PM", T0 + hours(12)},
      {"12/23/2026 12:30:05 AM", T0 - hours(8) + minutes(30) + seconds(5)},
      {"12/23/2026 08:00:00", T0},
      {"2026-12-23T08:00:00.5000000Z", T0 + milliseconds(500)},
  };
  for (const auto& c : cases) {
    const auto read = ParseRewardTimer(c.text);
    // Stops here on text that cannot be read, since the next line uses the value.
    ASSERT_TRUE(read) << c.text;
    EXPECT_EQ(*read, c.moment) << c.text;
  }
  // The stored form has seven decimals, steps of 100 nanoseconds, so this moment survives the
  // round trip exactly.
  EXPECT_EQ(ParseRewardTimer(FormatRewardTimer(T0 + nanoseconds(123456700))), T0 + nanoseconds(123456700));
}

TEST_F(RewardTest, NoClockAnswerMeansNoReward) {
  // The clock has neither a time nor a failure yet, so the offer has to keep waiting through these
  // 30 frames.
  rewards().StartCoroutine(rewards().OfferReward());
  phone.runner.Step(30);
  EXPECT_EQ(phone.Coins(), 0) << "still waiting for the clock";
  phone.clock.Fail();
  phone.runner.Step(2);
  EXPECT_EQ(phone.Coins(), 0);
  EXPECT_FALSE(phone.settings().HasKey("RewardTimer"));

  phone.clock.Set(T0);
  // The failed offer has ended, so a new one is started; nothing of the failure may hold it back.
  rewards().StartCoroutine(rewards().OfferReward());
  phone.runner.Step(2);
  EXPECT_EQ(phone.Coins(), 1000) << "once the clock answers, the welcome";
}

// One answer lies before the release and two lie beyond the accepted years. A far future time in
// RewardTimer would hold back later rewards, so a refusal must leave the key absent.
TEST_F(RewardTest, AnAbsurdClockAnswerGrantsNothingAndStoresNothing) {
  const struct {
    system_clock::time_point answer;
    // The expected text names the release day, so it has to change along with it.
    const char* logged;
  } cases[] = {
      {sys_days{year{2100} / January / 1}, "Internet time 2100-01-01T00:00:00Z refused: more than 9 years after this release (2026-12-01); no daily reward"},
      {sys_days{year{1968} / January / 20} + hours(3) + minutes(14) + seconds(8),
       "Internet time 1968-01-20T03:14:08Z refused: before this release (2026-12-01); no daily reward"},
      {sys_days{year{2036} / February / 7} + hours(6) + minutes(28) + seconds(16),
       "Internet time 2036-02-07T06:28:16Z refused: more than 9 years after this release (2026-12-01); no daily reward"},
  };
  for (const auto& c : cases) {
    phone.clock.Set(c.answer);
    rewards().StartCoroutine(rewards().OfferReward());
    phone.runner.Step(2);
    EXPECT_EQ(phone.Coins(), 0) << c.logged;
    EXPECT_FALSE(phone.settings().HasKey("RewardTimer")) << c.logged;
    EXPECT_TRUE(phone.app->log().Contains(c.logged)) << c.logged;
  }
  // T0 is about three weeks after that release and so inside the range. The full welcome also
  // shows that the refusals used nothing up.
  phone.clock.Set(T0);
  rewards().StartCoroutine(rewards().OfferReward());
  phone.runner.Step(2);
  EXPECT_EQ(phone.Coins(), 1000) << "a believable answer still rewards";
}

}  // namespace
}  // namespace coil
