// A match the player played with power-ups, watched from its log on a phone of its own, follows
// the log to its end: the watch taps the panel, the targets and the bought re-rolls where the
// player did, and spends nothing of the player's.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <stdlib.h>

#include "app/headless_match.h"
#include "app/match_log_file.h"
#include "app/match_watch.h"
#include "engine/world/world.h"
#include "match/currency.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "rules/match_recorder.h"

namespace coil::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t MAX_FRAMES = 60 * 60 * 60 * 3;

bool Idle(App& app) {
  ManagerOfGame* m = app.Instance<ManagerOfGame>();
  for (PlayerMovement* piece : m->dicePlayers) {
    if (piece && piece->isMoveAllow) return false;
  }
  return !m->isRolling;
}

// Plays an offline match whose player taps power-ups, targets and the re-roll at random (seeded)
// on each of its turns; the path of its log.
std::string PlayWithTaps(const fs::path& folder, Boards board, std::uint64_t seed) {
  HeadlessMatch phone(seed);
  App& app = phone.app();
  Currency currency(app);
  for (int id = 1; id <= 5; ++id) currency.SetCurrency(Currency::StockKey(id), 3);
  currency.SetCurrency(Currency::TOTAL_GEMS, 500);
  phone.Launch({.players = 4, .board = board, .playerAuto = true, .powerups = {2, 4, 5}});
  std::mt19937 choose(static_cast<unsigned>(seed));
  const char* taps[] = {"PowerMagnet", "PowerSwap", "PowerFreeze", "PowerCancel"};
  int tappedAt = -1;  // the moves played when the player last tapped: once a turn
  std::size_t rerollAt = 0;  // the events logged when the player last thought of a re-roll
  ManagerOfGame* m = app.Instance<ManagerOfGame>();
  const bool over = phone.runner().RunUntil(
      [&] {
        if (m->isGameOver) return true;
        const int moves = app.Shared<MatchRecorder>().State().moves;
        if (app.Shared<LudoController>().whosTurn == 0 && Idle(app) && m->powerupObject->activeInHierarchy() &&
            tappedAt != moves) {
          tappedAt = moves;
          app.TapObject(taps[choose() % 4]);
          app.TapObject("Avatar_" + std::to_string(1 + choose() % 3));
        }
        // Now and then a re-roll bought in the window after the player's roll.
        const MatchRecorder& recorder = app.Shared<MatchRecorder>();
        const PieceState& own = recorder.State().pieces[0];
        if (own.rolled && !own.walking && rerollAt != recorder.EventCount() && app.world().FindObject("Reroll_0")) {
          rerollAt = recorder.EventCount();
          if (choose() % 3 == 0) app.TapObject("Reroll_0");
        }
        return false;
      },
      MAX_FRAMES);
  EXPECT_TRUE(over) << "the played match never ended";
  const MatchLog log = app.Shared<MatchRecorder>().Log();
  int choices = 0, rerolls = 0;
  for (const LoggedEvent& e : log.events) {
    choices += std::holds_alternative<ChoiceEvent>(e.event);
    rerolls += std::holds_alternative<RerollEvent>(e.event);
  }
  EXPECT_GT(choices, 4) << "the player tapped the panel and the seats";
  EXPECT_GT(rerolls, 0) << "the player bought a re-roll";
  return WriteMatchLog(app, folder.string(), seed);
}

TEST(MatchWatchTest, AMatchPlayedWithThePlayersPowerupsIsFollowedToTheEnd) {
  std::string pattern = (fs::temp_directory_path() / "coilrush-watch-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
  const fs::path folder = pattern;
  for (auto [board, seed] : {std::pair{Boards::Classic, 3u}, std::pair{Boards::Rattlesnake, 4u}}) {
    SCOPED_TRACE(BoardName(board));
    const std::string path = PlayWithTaps(folder, board, seed);
    MatchWatch watch(path);
    HeadlessMatch phone(watch.seed());
    App& app = phone.app();
    watch.Script(app);
    phone.Launch(watch.Options());
    std::optional<std::string> told;
    phone.runner().RunUntil([&] { return (told = watch.Follow(app)).has_value(); }, MAX_FRAMES);
    EXPECT_EQ(told.value_or("nothing told"),
              "watch: the match followed its log to the end (" +
                  std::to_string(ReadMatchLogFile(path).events.size()) + " events)");
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace coil::test
