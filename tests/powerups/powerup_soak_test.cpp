// The player uses power-ups at random on every board: every match must still end.
#include <random>

#include "powerup_fixture.h"

namespace coil::test {

class PowerupSoak : public PowerupFixture, public ::testing::WithParamInterface<Boards> {};

TEST_P(PowerupSoak, MatchesWithEveryPowerupInPlayEnd) {
  constexpr int MATCHES = 8;
  constexpr std::int64_t MAX_FRAMES = 60 * 60 * 60 * 6;  // rattlesnakes can send everyone home for hours
  constexpr std::int64_t TURN_FRAMES = 60 * 60 * 2;      // a turn that does not pass in two minutes is stuck
  const char* panel[] = {"PowerShield", "PowerMagnet", "PowerCatapult", "PowerSwap", "PowerFreeze", "PowerReroll",
                         "PowerCancel"};
  for (int seed = 1; seed <= MATCHES; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 choose(static_cast<unsigned>(seed));
    app.reset();
    Boot(static_cast<std::uint64_t>(seed));
    Currency currency(*app);
    for (int id = 1; id <= 5; ++id) currency.SetCurrency(Currency::StockKey(id), 5);
    currency.SetCurrency(Currency::TOTAL_GEMS, 50);
    std::vector<int> loadout = {1, 2, 3, 4, 5};
    std::shuffle(loadout.begin(), loadout.end(), choose);
    loadout.resize(3);
    Launch({.players = 4, .board = GetParam(), .botMatch = seed % 2 == 0, .powerups = loadout});
    std::int64_t lastTaps = -1;
    int turn = Turn();
    std::int64_t turnSince = app->time().frameCount;
    bool stuck = false;
    bool over = Step(
        [&] {
          if (Manager()->isGameOver) return true;
          if (Turn() != turn) {
            turn = Turn();
            turnSince = app->time().frameCount;
          }
          if (app->time().frameCount - turnSince > TURN_FRAMES) return stuck = true;
          // On the player's turn, at most every ten seconds: a few taps on the panel and the seats.
          bool ready = Turn() == 0 && Idle() && Manager()->powerupObject->activeInHierarchy();
          if (ready && app->time().frameCount / 600 != lastTaps) {
            lastTaps = app->time().frameCount / 600;
            for (int taps = static_cast<int>(choose() % 3); taps > 0; --taps) {
              app->TapObject(panel[choose() % 7]);
              app->TapObject("Avatar_" + std::to_string(1 + choose() % 3));
            }
            if (choose() % 4 == 0) app->TapObject("Reroll_0");
          }
          return false;
        },
        MAX_FRAMES);
    ASSERT_FALSE(stuck) << "the turn of " << Turn() << " never passed; selected " << Manager()->selectedPower;
    ASSERT_TRUE(over) << "no game over after six hours of play";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, PowerupSoak,
                         ::testing::Values(Boards::Classic, Boards::Cobra, Boards::Rattlesnake, Boards::Rainforest),
                         [](const auto& info) { return BoardName(info.param); });

}  // namespace coil::test
