// Whole matches on the headless simulator, 4-player Classic with the human on auto-roll, as
// `coilrush-headless sim` plays them: each iteration is one match on a fresh phone, started
// from the menu. Prints matches per second and frames per second; asserts nothing.
//
//   coilrush-sim-bench [--benchmark_min_time=5]

#include <benchmark/benchmark.h>

#include "app/headless_match.h"
#include "app/scenario/game_probe.h"

namespace {

using namespace coil;

constexpr std::int64_t MAX_FRAMES = 2'000'000;  // a stuck match ends the run instead of hanging

void PlayMatches(benchmark::State& state, bool botMatch, Boards board = Boards::Classic) {
  MatchOptions options;
  options.players = static_cast<int>(state.range(0));
  options.board = board;
  options.botMatch = botMatch;
  options.playerAuto = true;
  std::uint64_t seed = 1;
  std::int64_t frames = 0;
  std::int64_t unfinished = 0;
  for (auto _ : state) {
    HeadlessMatch phone(seed++);
    phone.Launch(options);
    const std::int64_t first = phone.runner().frames();
    bool ended = phone.runner().RunUntil([&] { return probe::IsGameOver(phone.app()); }, MAX_FRAMES);
    frames += phone.runner().frames() - first;
    unfinished += ended ? 0 : 1;
  }
  state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/match"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["unfinished"] = static_cast<double>(unfinished);
}

void BM_OfflineMatch(benchmark::State& state) { PlayMatches(state, false); }
void BM_BotMatch(benchmark::State& state) { PlayMatches(state, true); }

BENCHMARK(BM_OfflineMatch)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotMatch)->Arg(4)->Unit(benchmark::kMillisecond);

// Bot matches on every board, the hazards included: arguments players and board number.
void BM_BotMatchOnBoard(benchmark::State& state) {
  auto board = static_cast<Boards>(state.range(1));
  state.SetLabel(BoardName(board));
  PlayMatches(state, true, board);
}
BENCHMARK(BM_BotMatchOnBoard)
    ->ArgNames({"players", "board"})
    ->ArgsProduct({{4}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
