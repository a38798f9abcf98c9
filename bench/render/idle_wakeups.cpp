// Wake-ups a second of the window standing still on the home screen (the first run's bobbing
// hint already seen), with the desktop loop as
// coilrush runs it: the voluntary context switches of every thread of the process (the loop's,
// SDL's, the network's and the embedded server's), read from /proc/self/task over 5 s after 2 s
// to settle. `server:0` is the phone with no online services; `server:1` has the embedded
// server on loopback, the room client connected to it and the cloud database, as coilrush
// starts by default. A true figure needs a video driver that waits for events (SDL's x11 under
// Xvfb: `SDL_VIDEODRIVER=x11 DISPLAY=:N bench_render --benchmark_filter=IdleWakeUps`); the
// dummy driver polls every millisecond and the label says so.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/login_setup.h"
#include "backends/local/local_services.h"
#include "backends/net/embedded_server.h"
#include "backends/net/room_client.h"
#include "backends/sdl/desktop_loop.h"
#include "backends/sdl/game_window.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/vibrator.h"
#include "engine/app/app.h"
#include "frontend/tutorial.h"
#include "platform/multiplayer_service.h"
#include "scenes/scenes.h"

namespace {

using namespace coil;
using namespace std::chrono_literals;

constexpr const char* ASSETS = COILRUSH_SOURCE_DIR "/assets";
constexpr auto SETTLE = 2s;
constexpr auto MEASURED = 5s;

// Voluntary switches summed over the process's threads but one (the sampler's own).
long long VoluntarySwitches(pid_t except) {
  long long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(except)) continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stoll(line.substr(std::strlen("voluntary_ctxt_switches:")));
    }
  }
  return total;
}

void BM_IdleWakeUps(benchmark::State& state) {
  const bool online = state.range(0) != 0;
  SdlLibrary sdl({true, false});
  std::unique_ptr<net::EmbeddedServer> server;
  App app(AppOptions{});
  // The first run's hint bobs until the tutorial was seen: a picture that moves, not an idle one.
  app.settings().SetString(Tutorial::FIRST_TIME_KEY, "NO");
  InstallLocalServices(app, {});
  if (online) {
    server = std::make_unique<net::EmbeddedServer>(0, nullptr);
    net::ClientSettings settings;
    settings.port = server->Port();
    settings.wake = [] {
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      SDL_PushEvent(&event);
    };
    app.Shared<MultiplayerService>().Install(app, std::make_unique<net::RoomClient>(settings));
    InstallLoginServices(app, {}, settings);
  }
  GameWindow window({540, 960, ASSETS, true});
  app.SetRenderer(&window);
  Vibrator vibrator(false);
  StartApp(app);
  // The first frame shows the login panel of a fresh profile; the guest button leads home.
  app.Frame(DesktopLoop::FRAME_SECONDS);
  app.TapObject("GuestButton");
  DesktopLoop loop(app, window, vibrator, nullptr);
  std::atomic<bool> measuring{false};
  std::atomic<long long> framesMeasured{0};
  loop.afterFrame = [&] {
    if (measuring) ++framesMeasured;
  };
  long long wakeUps = 0;
  for (auto _ : state) {
    std::thread sampler([&] {
      const pid_t self = gettid();
      std::this_thread::sleep_for(SETTLE);
      const long long before = VoluntarySwitches(self);
      measuring = true;
      std::this_thread::sleep_for(MEASURED);
      measuring = false;
      wakeUps = VoluntarySwitches(self) - before;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    loop.Run();
    sampler.join();
  }
  const double seconds = std::chrono::duration<double>(MEASURED).count();
  state.counters["wakeups_per_s"] = static_cast<double>(wakeUps) / seconds;
  state.counters["frames_per_s"] = static_cast<double>(framesMeasured) / seconds;
  const char* driver = SDL_GetCurrentVideoDriver();
  state.SetLabel(std::string(driver ? driver : "?") +
                 (driver && std::strcmp(driver, "dummy") == 0 ? " (polls: run under x11 for the figure)" : ""));
  app.SetRenderer(nullptr);
}
BENCHMARK(BM_IdleWakeUps)->ArgName("server")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
