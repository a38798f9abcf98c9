// Whole matches on the headless simulator with the human on auto-roll, as `coilrush-headless
// sim` plays them, on every board: each iteration is one match on a fresh phone, started from
// the menu. Prints matches per second and frames per second per board, and how many times
// slower than a bare loop of the same rules (dice, ladders, snakes, ranking; no engine) the
// engine's 4-player Classic match is, both measured in the same run. Asserts nothing.
//
//   coilrush-sim-bench [--benchmark_min_time=5]

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/headless_match.h"
#include "app/scenario/game_probe.h"
#include "engine/random/random.h"
#include "match/player_movement.h"

namespace {

using namespace coil;

constexpr std::int64_t MAX_FRAMES = 2'000'000;  // a stuck match ends the run instead of hanging
constexpr int LAST_SQUARE = 100;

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

// Where a piece that lands on each square ends up, ladders and snakes taken, per layout.
using Landing = std::array<int, LAST_SQUARE + 1>;
std::array<Landing, 3> Landings() {
  std::array<Landing, 3> all{};
  for (int layout = 0; layout < 3; ++layout) {
    for (int square = 0; square <= LAST_SQUARE; ++square) {
      int to = square;
      if (auto up = LaddersOfLayout(layout).find(to); up != LaddersOfLayout(layout).end()) to = up->second;
      if (auto down = SnakesOfLayout(layout).find(to); down != SnakesOfLayout(layout).end()) to = down->second;
      all[static_cast<std::size_t>(layout)][static_cast<std::size_t>(square)] = to;
    }
  }
  return all;
}

// The yardstick: the rules of an offline Classic match with nothing else, one turn per step
// until all but one player are home (a roll past the last square stays put).
int PlayBareMatch(Random& random, const std::array<Landing, 3>& landings, int players) {
  const Landing& landing = landings[static_cast<std::size_t>(random.Range(0, 3))];
  int squares[4] = {1, 1, 1, 1};
  int home = 0;
  int turns = 0;
  for (int turn = 0; home < players - 1; turn = (turn + 1) % players) {
    int& square = squares[turn];
    if (square == LAST_SQUARE) continue;
    ++turns;
    int next = square + random.Range(0, 6) + 1;
    if (next > LAST_SQUARE) continue;
    square = landing[static_cast<std::size_t>(next)];
    home += square == LAST_SQUARE ? 1 : 0;
  }
  return turns;
}

void BM_OfflineMatch(benchmark::State& state) { PlayMatches(state, false); }
void BM_BotMatch(benchmark::State& state) { PlayMatches(state, true); }
void BM_BareRules(benchmark::State& state) {
  Random random(1);
  const auto landings = Landings();
  const int players = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PlayBareMatch(random, landings, players));
  state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void EveryBoard(benchmark::internal::Benchmark* bench, std::initializer_list<int> players) {
  for (int count : players) {
    for (int board = 0; board <= static_cast<int>(Boards::Rainforest); ++board) bench->Args({count, board});
  }
  bench->ArgNames({"players", "board"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OfflineMatch)->Apply([](auto* bench) { EveryBoard(bench, {4, 2}); });
BENCHMARK(BM_BotMatch)->Apply([](auto* bench) { EveryBoard(bench, {4}); });
BENCHMARK(BM_BareRules)->Arg(4)->Unit(benchmark::kMicrosecond);

// The usual console table, plus the engine's matches per second against the bare loop's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto rate = run.counters.find("matches/s");
      if (rate == run.counters.end()) continue;
      std::string name = run.run_name.str();
      if (name == "BM_OfflineMatch/players:4/board:0") {
        engine_ = rate->second.value;
        frameRate_ = run.counters.at("frames/s").value;
      }
      if (name == "BM_BareRules/4") bare_ = rate->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (engine_ > 0 && bare_ > 0) {
      std::printf("4-player Classic: engine %.1f matches/s (%.3f us a frame), bare rules loop %.0f matches/s: "
                  "%.0f times the engine's\n",
                  engine_, 1e6 / frameRate_, bare_, bare_ / engine_);
    }
  }

 private:
  double engine_ = 0;
  double bare_ = 0;
  double frameRate_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
