// Whole matches on the headless simulator with the human on auto-roll, as `coilrush-headless
// sim` plays them, on every board: each iteration is one match on a fresh phone, started from
// the menu. Prints matches per second and frames per second per board; asserts nothing.
//
//   coilrush-sim-bench [--benchmark_min_time=5]

#include <benchmark/benchmark.h>

#include "app/headless_match.h"
#include "app/scenario/game_probe.h"

namespace {

using namespace coil;

constexpr std::int64_t MAX_FRAMES = 2'000'000;  // a stuck match ends the run instead of hanging

// Arguments: players, board number.
void PlayMatches(benchmark::State& state, bool botMatch) {
  MatchOptions options;
  options.players = static_cast<int>(state.range(0));
  options.board = static_cast<Boards>(state.range(1));
  state.SetLabel(BoardName(options.board));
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

void EveryBoard(benchmark::internal::Benchmark* bench, std::initializer_list<int> players) {
  for (int count : players) {
    for (int board = 0; board <= static_cast<int>(Boards::Rainforest); ++board) bench->Args({count, board});
  }
  bench->ArgNames({"players", "board"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OfflineMatch)->Apply([](auto* bench) { EveryBoard(bench, {4, 2}); });
BENCHMARK(BM_BotMatch)->Apply([](auto* bench) { EveryBoard(bench, {4}); });

}  // namespace

BENCHMARK_MAIN();
