// coilrush in a browser: the same game as the desktop window, on the page's canvas, served by
// `coilrush-server --web`. The page's address takes `?seed=N` as the desktop takes --seed N.
// window.coilrush (set up below) lets a test read the state and tap objects by name.
#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/scenario/game_probe.h"
#include "backends/local/house_ads.h"
#include "backends/local/local_services.h"
#include "backends/net/cloud_database_client.h"
#include "backends/net/room_client.h"
#include "backends/sdl/asset_library.h"
#include "backends/sdl/desktop_loop.h"
#include "backends/sdl/game_window.h"
#include "backends/sdl/mixer_audio_device.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/vibrator.h"
#include "backends/web/browser_share_sheet.h"
#include "backends/web/browser_storage.h"
#include "backends/web/page.h"
#include "backends/web/page_clock.h"
#include "backends/web/web_socket_link.h"
#include "engine/app/app.h"
#include "engine/world/world.h"
#include "online/invitation.h"
#include "platform/multiplayer_service.h"
#include "scenes/scenes.h"
#include "services/service_hub.h"

namespace coil {
namespace {

constexpr const char* PROFILE_PATH = "/profile/profile.db";
constexpr const char* PROFILE_KEY = "coilrush.profile.db";

// The browser's crypto source (emscripten's C library has no getrandom).
std::uint64_t RandomSeed() { return std::stoull(web::RandomHex(8), nullptr, 16); }

// ?seed=N as --seed N; without one, every page plays its own game, as the desktop does.
std::uint64_t SeedOfPage() {
  const auto text = web::PageParameter("seed");
  if (!text) return RandomSeed();
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(text->c_str(), &end, 10);
  if (text->empty() || *end != '\0' || (*text)[0] == '-') {
    std::fprintf(stderr, "coilrush: ?seed=%s is not a whole number; playing with a random seed\n", text->c_str());
    return RandomSeed();
  }
  return seed;
}

// Everything one page runs, made once and kept for the page's life (the browser's event loop
// calls back into it; nothing here returns to main's stack).
struct WebGame {
  static AppOptions Options(const web::KeptFile& profile) {
    AppOptions options;
    options.seed = SeedOfPage();
    options.settingsPath = profile.path();
    options.echoLog = true;
    options.device.uniqueIdentifier = web::KeptText("coilrush.device", web::RandomHex(16));
    options.device.model = "Browser";
    options.device.graphicsDeviceId = "0";
    return options;
  }

  explicit WebGame(const web::KeptFile& kept)
      : profile(kept),
        app(Options(profile)),
        sdl({true, true}),
        window({GameWindow::DEFAULT_WIDTH, GameWindow::DEFAULT_HEIGHT, AssetLibrary::DefaultRoot(""), false}),
        vibrator(sdl.hapticAvailable()) {
    app.settings().SetCommitHook([this] { return profile.Keep(); });
    InstallLocalServices(app, {.analyticsFile = "/profile/analytics.jsonl", .wallClockTimes = true, .ads = {}});

    // The room service and the documents are those of the server that served the page.
    const web::PageServer server = web::ServerOfPage();
    net::ClientSettings settings;
    settings.host = server.host;
    settings.port = server.port;
    // A server reachable from elsewhere wants its app key; a page holds no secret of its own, so
    // the operator's link carries it (?key=...). It is never logged.
    if (auto key = web::PageParameter("key")) settings.appKey = *key;
    settings.log = [this](std::string_view line) { app.log().Log("online: " + std::string(line)); };
    settings.wake = [this] { Wake(); };
    app.Shared<MultiplayerService>().Install(app, std::make_unique<net::RoomClient>(settings, web::WebSocketTransport(server.secure)));
    ServiceHub& hub = app.Shared<ServiceHub>();
    hub.cloudDatabase = std::make_unique<net::CloudDatabaseClient>(settings, web::WebSocketTransport(server.secure));
    auto clock = std::make_unique<web::PageClock>(web::PageClockSettings{
        .log = [this](std::string_view line) { app.log().Log(std::string(line)); }, .wake = [this] { Wake(); }});
    app.AddService(*clock);
    hub.internetClock = std::move(clock);
    app.log().Log("Social login: a browser has no social network here, so only the guest button leads in");

    Invitations& invitations = app.Shared<Invitations>();
    invitations.sheet = std::make_shared<web::BrowserShareSheet>(app, [this] { Wake(); });
    if (auto link = web::PageParameter("store")) invitations.storeLink = *link;

    if (sdl.audioAvailable()) app.SetAudioDevice(std::make_unique<MixerAudioDevice>(app.log()));
    web::StartAudioAtFirstGesture();
    app.SetRenderer(&window);
    StartApp(app);
    loop = std::make_unique<DesktopLoop>(app, window, vibrator, dynamic_cast<MixerAudioDevice*>(&app.audio()));
    loop->Begin();
    // Every event the page hands SDL (touch, mouse, keys, resize) wakes a sleeping loop.
    SDL_AddEventWatch(
        [](void* self, SDL_Event*) {
          static_cast<WebGame*>(self)->Wake();
          return 0;
        },
        this);
  }

  // One turn per animation frame; when nothing can change until an event, the page stops
  // asking for animation frames altogether.
  static void Turn(void* self) {
    auto* game = static_cast<WebGame*>(self);
    if (!game->loop->Step()) {
      emscripten_cancel_main_loop();
      game->app.SetRenderer(nullptr);
      return;
    }
    ++game->turns;
    if (game->loop->waiting()) {
      game->sleeping = true;
      emscripten_pause_main_loop();
    }
  }

  void Wake() {
    if (!sleeping) return;
    sleeping = false;
    emscripten_resume_main_loop();
  }

  web::KeptFile profile;
  App app;
  SdlLibrary sdl;
  GameWindow window;
  Vibrator vibrator;
  std::unique_ptr<DesktopLoop> loop;
  bool sleeping = false;
  std::int64_t turns = 0;
};

char* CopyOut(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace
}  // namespace coil

// ---- window.coilrush: the page's test interface ----

extern "C" {

EMSCRIPTEN_KEEPALIVE char* coilrush_dump(coil::WebGame* game) {
  return coil::CopyOut(coil::probe::DumpState(game->app, 10).dump());
}

// Taps an active object by name, as `coilrush-headless run`'s tap does; 0 when there is none.
EMSCRIPTEN_KEEPALIVE int coilrush_tap(coil::WebGame* game, const char* name) {
  if (!game->app.world().FindObject(name)) return 0;
  game->app.TapObject(name);
  game->Wake();
  return 1;
}

EMSCRIPTEN_KEEPALIVE int coilrush_type(coil::WebGame* game, const char* name, const char* text) {
  if (!game->app.world().FindObject(name)) return 0;
  game->app.PushInput({coil::InputEvent::Kind::Type, {}, name, text});
  game->Wake();
  return 1;
}

// Where an active object's centre is on the page, in CSS pixels of the canvas: {"x":..,"y":..}.
EMSCRIPTEN_KEEPALIVE char* coilrush_where(coil::WebGame* game, const char* name) {
  coil::GameObject* object = game->app.world().FindObject(name);
  if (!object) return coil::CopyOut("null");
  int pointsW = 1, pointsH = 1;
  SDL_GetWindowSize(SDL_GetWindowFromID(game->window.windowId()), &pointsW, &pointsH);
  const coil::ViewMapping view = game->window.CurrentView();
  const coil::Vec2 pixel = view.ToPixel(object->transform().position().XY());
  const float sx = static_cast<float>(std::max(pointsW, 1)) / static_cast<float>(view.pixelWidth());
  const float sy = static_cast<float>(std::max(pointsH, 1)) / static_cast<float>(view.pixelHeight());
  return coil::CopyOut(nlohmann::json{{"x", pixel.x * sx}, {"y", pixel.y * sy}}.dump());
}

// Counters for the page's figures: loop turns, frames run, frames painted, and whether it sleeps.
EMSCRIPTEN_KEEPALIVE char* coilrush_stats(coil::WebGame* game) {
  return coil::CopyOut(nlohmann::json{{"turns", game->turns},
                                      {"frames", game->loop->frames()},
                                      {"painted", game->window.paintedFrames()},
                                      {"sleeping", game->sleeping}}
                           .dump());
}

}  // extern "C"

EM_JS(void, coilrush_failed, (const char* why), {
  if (Module.onGameFailed) Module.onGameFailed(UTF8ToString(why));
});

// window.coilrush for tests: dump(), tap(NAME), type(NAME, TEXT), where(NAME), stats().
EM_JS(void, coilrush_expose, (void* game), {
  const text = pointer => {
    const value = UTF8ToString(pointer);
    _free(pointer);
    return value;
  };
  const call = (name, type, types, args) => Module.ccall(name, type, ["number"].concat(types), [game].concat(args));
  window.coilrush = {
    dump: () => JSON.parse(text(call("coilrush_dump", "number", [], []))),
    tap: name => call("coilrush_tap", "number", ["string"], [name]) === 1,
    type: (name, value) => call("coilrush_type", "number", ["string", "string"], [name, value]) === 1,
    where: name => JSON.parse(text(call("coilrush_where", "number", ["string"], [name]))),
    stats: () => JSON.parse(text(call("coilrush_stats", "number", [], []))),
  };
  if (Module.onGameReady) Module.onGameReady();
});

int main() {
  try {
    const coil::web::KeptFile profile(coil::PROFILE_PATH, coil::PROFILE_KEY);
    std::filesystem::create_directories(std::filesystem::path(coil::PROFILE_PATH).parent_path());
    if (!profile.Restore()) std::fprintf(stderr, "coilrush: no profile kept in this browser yet\n");
    auto* game = new coil::WebGame(profile);  // lives as long as the page
    coilrush_expose(game);
    emscripten_set_main_loop_arg(&coil::WebGame::Turn, game, 0, 0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "coilrush: error: %s\n", error.what());
    coilrush_failed(error.what());
    return 1;
  }
  return 0;
}
