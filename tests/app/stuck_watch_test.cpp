/*
 * Runs headless matches under a StuckWatch and checks when it reports a stuck match and in which
 * words. Two tests jam a match by setting a flag that nothing resets, then step frames until Check
 * returns an error; the last plays whole matches and expects no error. Times are in simulated
 * seconds, read from the app's unscaled clock.
 */
#include "app/scenario/stuck_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_match.h"
#include "match/manager_of_game.h"
#include "powerups/board_mode.h"

namespace coil {
namespace {

// Runs frames until the watch calls the match stuck; the error and the simulated seconds.
std::pair<std::string, double> RunUntilStuck(HeadlessMatch& phone, double maxSeconds) {
  StuckWatch watch;
  const double start = phone.app().time().unscaledTime;
  while (phone.app().time().unscaledTime - start < maxSeconds) {
    phone.runner().Step();
    if (auto stuck = watch.Check(phone.app())) return {*stuck, phone.app().time().unscaledTime - start};
  }
  // An empty error means that the time ran out with no report, so callers must allow more seconds
  // than the limit they test: 200 for the 60 of a hazard.
  return {"", maxSeconds};
}

TEST(StuckWatch, AHazardFlagThatIsNeverClearedIsStuck) {
  HeadlessMatch phone(1);
  phone.Launch({.players = 2, .playerAuto = true});
  // Nothing on the Classic board ever clears a cobra strike.
  phone.app().Instance<BoardMode>()->cobraEffecting = true;
  auto [error, seconds] = RunUntilStuck(phone, 200);
  EXPECT_EQ(error, "the hazard flag cobraEffecting stayed set for 60 simulated seconds");
  EXPECT_NEAR(seconds, StuckWatch::MAX_HAZARD_SECONDS, 0.1);
}

TEST(StuckWatch, ATurnThatIsNeverPassedIsStuck) {
  HeadlessMatch phone(1);
  phone.Launch({.players = 2});
  // A roll that never ends: the next turn never starts.
  phone.app().Instance<ManagerOfGame>()->isRolling = true;
  auto [error, seconds] = RunUntilStuck(phone, 300);
  // Either of the two players may hold the turn when it jams, hence [01].
  EXPECT_THAT(error, testing::MatchesRegex("the turn of player [01] was not passed for 120 simulated seconds"));
}

TEST(StuckWatch, WholeMatchesOnEveryBoardAreNeverCalledStuck) {
  for (Boards board : {Boards::Classic, Boards::Cobra, Boards::Rattlesnake, Boards::Rainforest}) {
    SCOPED_TRACE(BoardName(board));
    HeadlessMatch phone(7);
    phone.Launch({.players = 4, .board = board, .botMatch = true, .playerAuto = true});
    StuckWatch watch;
    std::optional<std::string> stuck;
    bool over = phone.runner().RunUntil(
        [&] {
          stuck = watch.Check(phone.app());
          // Ends on a stuck match as well as on a finished one, so over alone proves little; the
          // check that stuck is empty tells the two apart.
          return stuck || phone.app().Instance<ManagerOfGame>()->isGameOver;
        },
        60 * 60 * 60);
    EXPECT_TRUE(over);
    EXPECT_EQ(stuck, std::nullopt);
  }
}

}  // namespace
}  // namespace coil
