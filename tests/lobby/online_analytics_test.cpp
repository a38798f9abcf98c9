// Analytics of an online match: the match's kind on every phone, a power-up only on the phone
// of the player who used it.
#include "match/currency.h"
#include "lobby_fixture.h"
#include "support/recording_analytics.h"

namespace coil::testing {
namespace {

class OnlineAnalyticsTest : public LobbyTest {
 protected:
  // A phone with a swap in stock and in its loadout, its analytics recorded.
  test::RecordingAnalytics& Ready(App& app) {
    app.settings().SetInt(Currency::TOTAL_SWAPPINGS, 1);
    Tap(app, "LoadoutButton");
    Tap(app, "LoadoutKind_4");
    Tap(app, "CloseLoadoutButton");
    return test::RecordAnalytics(app);
  }
  static bool SwapOffered(App& app) {
    // The power-up panel shows on the phone whose player is on turn.
    return app.world().activeSceneName() == "MainScene" && app.world().FindObject("PowerSwap") != nullptr;
  }
};

TEST_F(OnlineAnalyticsTest, OnlyThePhoneWhosePlayerSwappedReportsTheSwap) {
  App& host = Phone();
  test::RecordingAnalytics& hostEvents = Ready(host);
  const std::string code = Host(host, "PrivatePlayersCount2Button");
  App& guest = Phone();
  test::RecordingAnalytics& guestEvents = Ready(guest);
  JoinByCode(guest, code);
  ASSERT_TRUE(Until([&] { return InLobby(guest) && Shown(host, "LobbyStartButton"); }));
  Tap(host, "LobbyStartButton");
  Seconds(4);
  bool offered = Until([&] { return SwapOffered(host) || SwapOffered(guest); });
  ASSERT_TRUE(offered) << "no turn with the swap offered";
  for (test::RecordingAnalytics* events : {&hostEvents, &guestEvents}) {
    EXPECT_EQ(events->Count("design:game_started:private:players_2"), 1);
  }
  App& chooser = SwapOffered(host) ? host : guest;
  App& other = &chooser == &host ? guest : host;
  test::RecordingAnalytics& chooserEvents = &chooser == &host ? hostEvents : guestEvents;
  test::RecordingAnalytics& otherEvents = &chooser == &host ? guestEvents : hostEvents;
  Tap(chooser, "PowerSwap");
  Tap(chooser, "Avatar_1");
  Seconds(2);  // the swap goes round the room and both pieces slide
  EXPECT_EQ(chooserEvents.Count("design:powerup_used:swap"), 1);
  EXPECT_EQ(otherEvents.Count("design:powerup_used:swap"), 0);
  EXPECT_EQ(chooser.settings().GetInt(Currency::TOTAL_SWAPPINGS, -1), 0);
  EXPECT_EQ(other.settings().GetInt(Currency::TOTAL_SWAPPINGS, -1), 1);
}

}  // namespace
}  // namespace coil::testing
