// coilrush: the game in a portrait window. It opens on the menu; `--match` starts a match at once
// from the same flags as coilrush-headless.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/login_setup.h"
#include "app/match_flags.h"
#include "app/match_files.h"
#include "app/match_watch.h"
#include "app/online_lobby.h"
#include "app/online_setup.h"
#include "backends/net/client_config.h"
#include "backends/local/json_lines_analytics.h"
#include "backends/local/house_ads.h"
#include "backends/local/local_services.h"
#include "backends/local/toast_share_sheet.h"
#include "backends/net/room_client.h"
#include "backends/sdl/asset_library.h"
#include "backends/sdl/desktop_loop.h"
#include "backends/sdl/game_window.h"
#include "backends/sdl/mixer_audio_device.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/vibrator.h"
#include "engine/app/app.h"
#include "engine/random/os_entropy.h"
#include "engine/world/world.h"
#include "online/invitation.h"
#include "match/ludo_controller.h"
#include "platform/multiplayer_service.h"
#include "rules/match_recorder.h"
#include "scenes/match_launch.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;

// The player's settings file: $XDG_DATA_HOME/coilrush/profile.db, else ~/.local/share/...
fs::path DefaultProfile() {
  // An empty variable counts as unset, here and for HOME, and without either the file lands in the
  // working folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "coilrush" / "profile.db";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "coilrush" / "profile.db";
  }
  return fs::path("coilrush-profile.db");
}

// Makes the profile's folder; throws with the folder and the reason when it cannot.
void PrepareProfile(const fs::path& profile) {
  // A bare file name, such as the last fallback of DefaultProfile, has no folder to make.
  if (!profile.has_parent_path()) return;
  std::error_code ec;
  fs::create_directories(profile.parent_path(), ec);
  if (ec) throw std::runtime_error("cannot make the profile folder " + profile.parent_path().string() + ": " + ec.message());
}

}  // namespace

// Parses the flags, settles which of menu, match, lobby search or watched log comes first, then
// builds the app, its services, the window and the loop in that order. The order of the
// declarations in the try block matters, as they are destroyed in reverse. Exit codes are 0 after
// a normal close, 2 for a client setting error, 1 for other exceptions, and the parser's own code
// for bad flags.
int main(int argc, char** argv) {
  CLI::App cli("Coil Rush: snakes and ladders for two to four players, in a portrait window. "
               "It opens on the menu. Click = tap, type a room code on the keyboard. Closing the window quits.",
               "coilrush");
  coil::MatchFlags flags;
  // Set before parsing, so --offline can turn it off again.
  flags.options.botMatch = true;
  coil::AddMatchFlags(cli, flags);
  // The player's power-ups come from the menu's loadout and the stock the player owns, not
  // from the command line.
  cli.remove_option(cli.get_option("--powerups"));
  cli.remove_option(cli.get_option("--stock"));
  // This program's own defaults, which differ from the tools'.
  cli.get_option("--seed")->description(
      "seed of the phone's random numbers, to replay a run (default: a new one from the operating system each run)");
  cli.get_option("--bot")->description("with --match: a bot match (the default; --offline or --bot=false for an offline match)");
  cli.add_flag_callback("--offline", [&flags] { flags.options.botMatch = false; },
                        "an offline match against automatic players instead of a bot match")
      ->excludes("--bot");
  // Worked out before the options are declared, because capture_default_str copies the current
  // value into the help text.
  std::string profile = DefaultProfile().string();
  std::string assets;
  std::string analytics = coil::DefaultAnalyticsFile().string();
  int width = coil::GameWindow::DEFAULT_WIDTH;
  int height = coil::GameWindow::DEFAULT_HEIGHT;
  bool matchNow = false;
  bool software = false;
  bool mute = false;
  bool quiet = false;
  std::string screenshot;
  double screenshotAfter = 3;
  int failAds = 0;
  std::string clientConfig;
  coil::AddClientConfigFlag(cli, clientConfig);
  coil::LoginFlags login;
  coil::AddLoginFlags(cli, login);
  bool online = false;
  cli.add_flag("--online", online,
               "search for an online room of --players, --board and --bet at once, as the lobby's Play does "
               "(another window of the game on this machine can join it); the room's master starts the match when it is full");
  cli.add_option("--profile", profile, "the settings file of this player (made with its folder if missing)")
      ->capture_default_str();
  cli.add_option("--analytics", analytics, "the analytics file (JSON lines, rotated at 1 MiB)")->capture_default_str();
  cli.add_option("--fail-ads", failAds, "the first N loads of each house ad fail (-1: every one), to watch the retries")
      ->check(CLI::Range(-1, 1000));
  cli.add_option("--assets", assets, "the art folder (default $COILRUSH_ASSETS, else the source tree's assets/)");
  cli.add_option("--width", width, "window width in points (default 540)")->check(CLI::Range(180, 4000));
  cli.add_option("--height", height, "window height in points (default 960)")->check(CLI::Range(320, 4000));
  cli.add_flag("--match", matchNow,
               "start a match at once (default: a 4-player bot match) instead of opening the menu; any match flag implies it");
  cli.add_flag("--software", software, "draw with SDL's software renderer");
  cli.add_flag("--mute", mute, "no sound device (the game still runs its sound logic)");
  cli.add_flag("--quiet", quiet, "keep the debug log off stderr");
  std::string record;
  std::string watchPath;
  int watchSpeed = 1;
  cli.add_option("--watch", watchPath, "play the match of this log (an offline one) again in the window, the "
                                       "player's power-up taps and re-rolls included, on a profile of its own; keys "
                                       "1 to 4 watch at 1x, 2x, 4x, 8x, + and - double and halve the speed")
      ->check(CLI::ExistingFile);
  cli.add_option("--watch-speed", watchSpeed, "with --watch: frames of play per frame shown (default 1)")
      ->check(CLI::Range(1, 64));
  cli.add_option("--record", record, "write the log of the match played into this file (JSON lines; "
                                     "coilrush-headless replay reads it), at game over, again when an online room "
                                     "reveals its seed, and when the window closes");
  std::string drawLog;
  cli.add_option("--draw-log", drawLog, "online: write the room's draws of the match played into this file "
                                        "(JSON lines; coilrush-headless verify checks them against the seed the room "
                                        "reveals), at game over, again when the room reveals its seed, and when the "
                                        "window closes");
  cli.add_option("--screenshot", screenshot, "save what the window shows as this PNG file, then keep playing");
  cli.add_option("--screenshot-after", screenshotAfter, "seconds of play before the screenshot (default 3)")
      ->check(coil::FiniteRange(0.0, 3600.0));
  bool guest = false;
  cli.add_flag("--guest", guest, "tap the login screen's guest button at once (a guest profile is made when none exists)");
  // Below the range the option accepts, so it can only mean that the flag was not given.
  double quitAfter = -1;
  cli.add_option("--quit-after", quitAfter, "close the window this many seconds after it opens, as its close button does")
      ->check(coil::FiniteRange(0.0, 1e6));
  // Returns from main on a bad flag and also after --help, before the profile folder is made.
  CLI11_PARSE(cli, argc, argv);
  // Any choice of a match means that match now; the seed alone may go with the menu.
  for (const char* flag : {"--players", "--board", "--bot", "--offline", "--bet", "--bot-names", "--auto", "--gems"}) {
    // Counts the flag, not its value, so naming a default, as in --players 4, also starts a match.
    if (cli.count(flag) > 0) matchNow = true;
  }
  if (online) {
    matchNow = false;  // the lobby starts it
    // Applies when --players is absent; a number given on the command line stands.
    if (cli.count("--players") == 0) flags.options.players = 2;
  }

  try {
    std::optional<coil::MatchWatch> watch;
    if (!watchPath.empty()) {
      // A log to watch overrules both --online and the match flags, whose variables are cleared
      // here.
      watch.emplace(watchPath);
      matchNow = false;
      online = false;
    }
    coil::MatchFiles files(record, drawLog);
    PrepareProfile(profile);
    coil::AppOptions options;
    // The log's seed comes first, since the replay must draw the same numbers; then --seed, if
    // given; then a new one from the system.
    options.seed = watch ? watch->seed() : cli.count("--seed") > 0 ? flags.seed : coil::OsEntropySeed();
    // A watch plays on a profile of its own: the match's power-ups and re-rolls spend nothing of
    // the player's.
    options.settingsPath = watch ? ":memory:" : profile;
    options.echoLog = !quiet;
    options.device = coil::DesktopDevice(profile);
    PrepareProfile(login.documents);
    // Before the window: another window of the game may be waiting on this port.
    coil::OnlineSetup onlineSetup = coil::PrepareOnline(clientConfig, !quiet, login.documents);
    // Declared after onlineSetup and so destroyed before it: an embedded server is still there
    // while the app shuts down.
    coil::App app(options);
    if (onlineSetup.embedded) {
      app.log().Log("Hosting the online server on 127.0.0.1:" + std::to_string(onlineSetup.embedded->Port()));
    }
    coil::InstallLocalServices(
        app, {.analyticsFile = analytics, .wallClockTimes = true, .ads = coil::AdSettingsFromEnvironment()});
    if (failAds != 0) coil::LocalAds(app)->FailLoads(failAds);
    // Skipped when the app already has a multiplayer service, so that one is not replaced.
    if (!coil::MultiplayerOf(app)) {
      // A copy: the log and wake callbacks set below do not reach the settings that
      // InstallLoginServices gets later.
      coil::net::ClientSettings settings = onlineSetup.config.settings;
      settings.log = [&app](std::string_view line) { app.log().Log("online: " + std::string(line)); };
      // Ends the idle window's wait when the server says something (SDL_PushEvent is thread-safe).
      settings.wake = [] {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        SDL_PushEvent(&event);
      };
      app.Shared<coil::MultiplayerService>().Install(app, std::make_unique<coil::net::RoomClient>(settings));
    }
    // Invitations go to the clipboard; their store link is the operator's setting.
    coil::Invitations& invitations = app.Shared<coil::Invitations>();
    // SDL returns 0 on success, which the callback turns into true for the share sheet.
    invitations.sheet = std::make_shared<coil::ToastShareSheet>(
        app, [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    invitations.storeLink = onlineSetup.config.storeLink;
    // The environment wins over the client config, but an empty variable leaves the configured
    // link alone.
    if (const char* link = std::getenv("COILRUSH_STORE_LINK"); link && *link) invitations.storeLink = link;
    coil::InstallLoginServices(app, login, onlineSetup.config.settings);
    // Refused before any window opens, as the menu refuses a stake the player cannot pay.
    if (matchNow || online) coil::CheckStakeAffordable(app, flags.options);

    coil::SdlLibrary sdl({true, !mute});
    if (sdl.audioAvailable()) app.SetAudioDevice(std::make_unique<coil::MixerAudioDevice>(app.log()));
    // Null when the app's audio device is not the mixer, as when SDL has no audio to offer; the
    // loop is then given that null.
    auto* mixer = dynamic_cast<coil::MixerAudioDevice*>(&app.audio());

    coil::GameWindow window({width, height, coil::AssetLibrary::DefaultRoot(assets), software});
    app.SetRenderer(&window);
    coil::Vibrator vibrator(sdl.hapticAvailable());

    coil::StartApp(app);
    if (matchNow) {
      coil::ApplyStartingWealth(app, flags);
      coil::LaunchMatch(app, flags.options);
    }
    if (watch) {
      watch->Script(app);
      coil::LaunchMatch(app, watch->Options());
    }
    coil::DesktopLoop loop(app, window, vibrator, mixer);
    if (watch) {
      loop.framesPerTick = watchSpeed;
      loop.onKey = [&loop](SDL_Keycode key) {
        constexpr int MAX_SPEED = 64;
        // The digit keycodes are consecutive, so key 1 gives 1 << 0 = 1 and key 4 gives 1 << 3 = 8
        // frames.
        if (key >= SDLK_1 && key <= SDLK_4) loop.framesPerTick = 1 << (key - SDLK_1);
        // The equals key is taken too, as plus shares it on many layouts and the keycode arrives
        // unshifted.
        if (key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS) {
          // A speed of 48 goes to 64, not 96; halving below stops at 1, since 1 / 2 would be 0 and
          // leave no frames to play.
          loop.framesPerTick = std::min(MAX_SPEED, loop.framesPerTick * 2);
        }
        if (key == SDLK_MINUS || key == SDLK_KP_MINUS) loop.framesPerTick = std::max(1, loop.framesPerTick / 2);
      };
    }
    // --online: the lobby searches once the phone is connected, as a tap on Play would.
    bool searching = online;
    // Called after each frame. It does nothing until the client reports ConnectedToMaster, and a
    // search that could not start leaves searching set, so the next frame tries again.
    auto search = [&app, &flags, &searching] {
      coil::platform::Multiplayer* service = coil::MultiplayerOf(app);
      if (!searching || !service || service->State() != coil::platform::ClientState::ConnectedToMaster) return;
      // SearchFromLobby is passed just the board and the bet, so the number of players has to be
      // set on the controller first.
      app.Shared<coil::LudoController>().numberOfPlayers = flags.options.players;
      app.Shared<coil::LudoController>().boards = flags.options.board;
      searching = !coil::SearchFromLobby(app, static_cast<int>(flags.options.board), flags.options.bet);
    };
    // The window's close, from SDL's timer thread (SDL_PushEvent is thread-safe): an idle loop
    // runs no frames that could look at a clock.
    if (quitAfter >= 0) {
      // SDL counts in milliseconds: 1.5 becomes 1500, and the option's limit of 1e6 seconds
      // becomes 1e9, which still fits in 32 bits.
      SDL_AddTimer(static_cast<Uint32>(quitAfter * 1000), [](Uint32, void*) -> Uint32 {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        // Zero stops SDL from repeating the timer.
        return 0;
      }, nullptr);
    }
    // The lambda is mutable because it clears its own copy of guest once the button is tapped;
    // screenshot and searching are changed through references instead.
    loop.afterFrame = [&app, &window, &screenshot, screenshotAfter, search, guest, &files, &watch]() mutable {
      search();
      if (watch) {
        // Follow returns text only when there is something to tell; it goes to stdout too, so it
        // is seen with --quiet.
        if (std::optional<std::string> told = watch->Follow(app)) {
          app.log().Log(*told);
          std::cout << *told << std::endl;
        }
      }
      files.AfterFrame(app);
      // The login screen shows its guest button a few frames in.
      if (guest) {
        // The button may not exist yet or may still be hidden; the tap is then tried on a later
        // frame.
        if (coil::GameObject* button = app.world().FindObject("GuestButton"); button && button->activeInHierarchy()) {
          app.TapObject("GuestButton");
          guest = false;
        }
      }
      if (!screenshot.empty() && app.time().unscaledTime >= screenshotAfter) {
        // A screenshot that fails is logged and the game goes on, since the exception would
        // otherwise leave the loop and end the program.
        try {
          window.SaveScreenshot(screenshot);
          app.log().Log("Screenshot saved to " + screenshot);
        } catch (const std::exception& error) {
          app.log().LogError(error.what());
        }
        // Cleared after a failure too, which makes it one attempt instead of one per frame.
        screenshot.clear();
      }
    };
    loop.Run();
    files.AtClose(app);
    // The window was declared after the app and is destroyed first, so the app must let go of its
    // pointer here.
    app.SetRenderer(nullptr);
  } catch (const coil::net::ClientConfigError& error) {
    // A setting to fix, like a bad flag.
    std::cerr << "coilrush: error: " << error.what() << "\n";
    // Kept apart from the 1 below, so a caller can tell a bad setting from other failures.
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "coilrush: error: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
