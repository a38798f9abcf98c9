// Whole matches on the headless simulator with the human on auto-roll, as `coilrush-headless
// sim` plays them, on every board: each iteration is one match on a fresh phone, started from
// the menu. Prints matches per second, frames per second and the frames a match really runs
// (the others jumped over as idle) per board and kind, and at the end a table of how many times
// slower than a bare loop of the same rules (dice, ladders, snakes, ranking; no engine) each
// engine match is, both measured in the same run. 4-player Classic runs once more stepping every
// frame, the simulator without its jumps. Asserts nothing.
//
//   coilrush-sim-bench [--benchmark_min_time=5] [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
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
void PlayMatches(benchmark::State& state, bool botMatch, bool skipIdle = true) {
  MatchOptions options;
  options.players = static_cast<int>(state.range(0));
  options.board = static_cast<Boards>(state.range(1));
  state.SetLabel(BoardName(options.board));
  options.botMatch = botMatch;
  options.playerAuto = true;
  std::uint64_t seed = 1;
  std::int64_t frames = 0;
  std::int64_t run = 0;
  std::int64_t unfinished = 0;
  for (auto _ : state) {
    HeadlessMatch phone(seed++);
    phone.runner().SetSkipIdleFrames(skipIdle);
    phone.Launch(options);
    const std::int64_t first = phone.runner().frames();
    const std::int64_t firstSkipped = phone.runner().framesSkipped();
    bool ended = phone.runner().RunUntil([&] { return probe::IsGameOver(phone.app()); }, MAX_FRAMES);
    frames += phone.runner().frames() - first;
    run += phone.runner().frames() - first - (phone.runner().framesSkipped() - firstSkipped);
    unfinished += ended ? 0 : 1;
  }
  state.counters["matches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/match"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["run/match"] = benchmark::Counter(static_cast<double>(run), benchmark::Counter::kAvgIterations);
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
void BM_OfflineMatchEveryFrame(benchmark::State& state) { PlayMatches(state, false, false); }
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
BENCHMARK(BM_OfflineMatchEveryFrame)->Args({4, 0})->ArgNames({"players", "board"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRules)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond);

// The usual console table, plus each engine match's matches per second against the bare loop
// of as many players (medians when the runs are repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto rate = run.counters.find("matches/s");
      if (rate == run.counters.end()) continue;
      std::string name = run.run_name.str();
      if (name.rfind("BM_BareRules/", 0) == 0) {
        bare_[std::stoi(name.substr(name.find('/') + 1))] = rate->second.value;
        continue;
      }
      Row& row = rows_[name];
      row.label = run.report_label;
      row.players = name.find("players:4") != std::string::npos ? 4 : 2;
      row.rate = rate->second.value;
      row.frameMicros = 1e6 / run.counters.at("frames/s").value;
      row.run = run.counters.at("run/match").value;
      row.frames = run.counters.at("frames/match").value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-46s %-11s %12s %10s %10s %11s %9s\n", "run", "board", "matches/s", "us/frame", "frames", "run frames",
                "bare / it");
    for (const auto& [name, row] : rows_) {
      auto bare = bare_.find(row.players);
      std::printf("%-46s %-11s %12.1f %10.4f %10.0f %11.0f %9.0f\n", name.c_str(), row.label.c_str(), row.rate,
                  row.frameMicros, row.frames, row.run, bare != bare_.end() && row.rate > 0 ? bare->second / row.rate : 0.0);
    }
    for (const auto& [players, rate] : bare_) std::printf("bare rules loop, %d players: %.0f matches/s\n", players, rate);
  }

 private:
  struct Row {
    std::string label;
    int players = 4;
    double rate = 0, frameMicros = 0, run = 0, frames = 0;
  };
  std::map<std::string, Row> rows_;
  std::map<int, double> bare_;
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
