// CPU time of the window's frames at 540×960 on the software path (SDL's software renderer into
// the window's own framebuffer, as the window chooses when there is no GPU):
//   idle menu     the start screen with nothing moving: a frame that runs finds nothing to paint
//                 (and the window's loop runs none at all: "needs frames" says so)
//   busy match    a 4-player bot match running: game step, then paint with the still layers
//                 (board, ladders, snakes, numbers) copied from their cached texture
//   full repaint  the same match painted whole every frame, with no cache
//   default       the busy match in the window `coilrush` opens without --software
// plus the whole picture drawn into a memory surface, as `coilrush-headless shot` does.
// The video driver is SDL's "dummy" (a memory framebuffer) unless SDL_VIDEODRIVER names another,
// such as x11 under a real or virtual display. Asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/headless_match.h"
#include "backends/sdl/game_window.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"

namespace {

using namespace coil;

constexpr const char* ASSETS = COILRUSH_SOURCE_DIR "/assets";

GameWindow::Options SoftwareWindow() { return {540, 960, ASSETS, true}; }

void LaunchBotMatch(HeadlessMatch& phone) {
  MatchOptions options;
  options.players = 4;
  options.botMatch = true;
  options.powerups = {1, 3, 2};
  phone.Launch(options);
}

void ReportFrames(benchmark::State& state, const GameWindow& window, std::int64_t paintedBefore) {
  state.counters["painted"] = benchmark::Counter(static_cast<double>(window.paintedFrames() - paintedBefore),
                                                 benchmark::Counter::kAvgIterations);
  state.SetLabel(window.rendererName());
}

void BM_IdleMenuFrame(benchmark::State& state) {
  SdlLibrary sdl({true, false});
  HeadlessMatch phone(3);
  GameWindow window(SoftwareWindow());
  phone.app().SetRenderer(&window);
  phone.runner().AdvanceSeconds(2);  // the menu has come up and settled
  const std::int64_t before = window.paintedFrames();
  for (auto _ : state) phone.runner().Step();
  ReportFrames(state, window, before);
  state.counters["needs_frames"] = phone.app().NeedsFrames() ? 1 : 0;
  phone.app().SetRenderer(nullptr);
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

void MatchFrames(benchmark::State& state, bool cache, bool software = true) {
  SdlLibrary sdl({true, false});
  HeadlessMatch phone(5);
  GameWindow::Options options = SoftwareWindow();
  options.software = software;
  GameWindow window(options);
  window.painter().SetLayerCache(cache);
  LaunchBotMatch(phone);
  phone.app().SetRenderer(&window);
  phone.runner().Step(60);  // pictures rasterised and the cache filled, as in a running window
  const std::int64_t before = window.paintedFrames();
  for (auto _ : state) {
    if (!cache) window.Invalidate();
    phone.runner().Step();
  }
  ReportFrames(state, window, before);
  phone.app().SetRenderer(nullptr);
}
void BM_BusyMatchFrame(benchmark::State& state) { MatchFrames(state, true); }
void BM_FullRepaintFrame(benchmark::State& state) { MatchFrames(state, false); }
// The window as `coilrush` opens it by default: with a GPU the label says "opengl", without
// one the window has fallen back to "software" by itself.
void BM_BusyMatchFrameDefaultRenderer(benchmark::State& state) { MatchFrames(state, true, false); }
BENCHMARK(BM_BusyMatchFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyMatchFrameDefaultRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintFrame)->Unit(benchmark::kMicrosecond);

// The picture of `shot`: everything painted into a memory surface, no game step.
void BM_ShotOfABusyMatch(benchmark::State& state) {
  SdlLibrary sdl({false, false});
  HeadlessMatch phone(3);
  LaunchBotMatch(phone);
  phone.runner().AdvanceSeconds(15);
  SurfaceCanvas canvas(540, 960, ASSETS);
  canvas.Draw(phone.app().world());  // rasterises the pictures once, as the first frame does
  for (auto _ : state) {
    canvas.Draw(phone.app().world());
    benchmark::DoNotOptimize(canvas.surface()->pixels);
  }
}
BENCHMARK(BM_ShotOfABusyMatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
