// Microseconds to draw one busy match frame (board, ladders, snakes, four pieces, four panels
// with avatars, dice and countdown fills, texts) at 540×960 through SDL's software renderer.
#include <benchmark/benchmark.h>

#include "app/headless_match.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"

namespace {

void BM_DrawBusyMatchFrame(benchmark::State& state) {
  coil::SdlLibrary sdl({false, false});
  coil::HeadlessMatch phone(3);
  coil::MatchOptions options;
  options.players = 4;
  options.botMatch = true;
  options.powerups = {1, 3, 2};
  phone.Launch(options);
  phone.runner().AdvanceSeconds(15);
  coil::SurfaceCanvas canvas(540, 960, COILRUSH_SOURCE_DIR "/assets");
  canvas.Draw(phone.app().world());  // rasterises the pictures once, as the first frame does
  for (auto _ : state) {
    canvas.Draw(phone.app().world());
    benchmark::DoNotOptimize(canvas.surface()->pixels);
  }
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawBusyMatchFrame)->Unit(benchmark::kMicrosecond);

// The same frame with a game step before each draw, as the window does while pieces move.
void BM_StepAndDrawMatchFrame(benchmark::State& state) {
  coil::SdlLibrary sdl({false, false});
  coil::HeadlessMatch phone(5);
  coil::MatchOptions options;
  options.players = 4;
  options.playerAuto = true;
  phone.Launch(options);
  coil::SurfaceCanvas canvas(540, 960, COILRUSH_SOURCE_DIR "/assets");
  for (auto _ : state) {
    phone.runner().Step();
    canvas.Draw(phone.app().world());
  }
}
BENCHMARK(BM_StepAndDrawMatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
