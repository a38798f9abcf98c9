/*
 * Plays a parsed script against one phone or several, turning its commands into taps, scripted
 * random values, frames to run, waits and checks. Run takes the lines in order and hands each to
 * Execute, which picks a lambda by the command's type; the lambdas drive the game through Phone,
 * RunFrames and RunUntil, so a phone is made when a line first needs it. Trouble is thrown as
 * LineFailure with no position, and Run adds the line number and the phone's name. RunScenarioFile
 * puts file reading, match logs and exit codes around this.
 */
#include "app/match_log_file.h"
#include "rules/match_recorder.h"
#include "app/scenario/scenario_runner.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/scenario/game_probe.h"
#include "app/scenario/json_path.h"
#include "app/scenario/login_commands.h"
#include "app/scenario/path_reader.h"
#include "backends/local/house_ads.h"
#include "backends/local/local_purchase_store.h"
#include "backends/local/local_services.h"
#include "engine/ui/input_field.h"

namespace coil::scenario {

namespace {
// Gathers the call operators of several lambdas into one object, so std::visit can choose among
// them by argument type. A new alternative in Command needs its own lambda in Execute, or the
// visit does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Execute write Overloaded{...} without spelling the lambdas' types, which have no names.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Errors of the line being run; the line number is added where the line is known.
struct LineFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value written as @PATH is another field, read when the line runs: `expect
// object.RowSnake.drawIndex > @object.PiecePicture_0.drawIndex`.
// Nothing when the other field does not exist.
std::optional<std::string> ValueOf(App& app, const std::string& value, std::size_t logLines) {
  // A literal goes back exactly as the script wrote it. Only the @ form is read from the phone,
  // and it comes back as JSON text, so a string field arrives with its quotes.
  if (!value.starts_with('@')) return value;
  std::optional<Json> other = probe::ReadPath(app, value.substr(1), logLines);
  if (!other) return std::nullopt;
  return other->dump();
}

// Expects a value that still has its leading '@', which substr(1) drops from the message.
std::string NoOtherField(const std::string& value) {
  return "the dump has no field '" + value.substr(1) + "' to compare with";
}

// Keeps a missing field apart from one that holds JSON null: the second prints as null.
std::string Shown(const std::optional<Json>& value) { return value ? value->dump() : "nothing (no such field)"; }

// A stream drops trailing zeros, so 30.0 reads "30 s", where std::to_string would give 30.000000.
std::string Seconds(double seconds) {
  std::ostringstream text;
  text << seconds << " s";
  return text.str();
}

// Rebuilds the condition in the script's own words for the error messages of `until`.
std::string UntilName(const UntilCommand& until) {
  switch (until.kind) {
    case UntilCommand::Kind::Turn: return "turn " + std::to_string(until.player);
    case UntilCommand::Kind::GameOver: return "gameover";
    case UntilCommand::Kind::Scene: return "scene " + until.text;
    case UntilCommand::Kind::MovingStopped: return "moving-stopped";
    case UntilCommand::Kind::Log: return "log \"" + until.text + "\"";
    case UntilCommand::Kind::Field:
      // `present` and `absent` carry an empty text, so no blank is left hanging after them.
      return until.path + " " + ComparisonName(until.comparison) + (until.text.empty() ? "" : " " + until.text);
  }
  // Reached only by a kind that has no case above; a new kind needs a case here and in Execute.
  return "?";
}
}  // namespace

// Both streams are kept by reference and must outlive the runner.
ScenarioRunner::ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& trace)
    : options_(options), out_(out), trace_(trace), phones_(options.frameTime, options.echoLog) {}

ScenarioRunner::~ScenarioRunner() = default;

// Makes the offline phone on first use. seed_ is read at that moment only, so a command that
// chooses the seed must set it before its first call here.
App& ScenarioRunner::Phone() {
  if (!phones_.Made()) phones_.MakeOffline(seed_);
  return *phones_.Current();
}

void ScenarioRunner::Run(const Script& script) {
  for (const Line& line : script.lines) {
    // Written before the line runs, so after a failure the last traced line is the one that
    // failed.
    if (options_.trace) trace_ << "[" << line.number << "] " << line.source << "\n";
    try {
      Execute(line);
    } catch (const ScriptError&) {
      // A ScriptError already knows its line; the handler below would wrap it a second time.
      throw;
    } catch (const std::exception& error) {
      // With several phones, which one the line drove.
      const std::string& name = phones_.CurrentName();
      // Ends the run, since nothing catches it inside the loop. For a phone named Ada the message
      // starts "phone Ada: "; an unnamed phone adds no prefix.
      throw ScriptError(line.number, (name.empty() ? "" : "phone " + name + ": ") + error.what());
    }
  }
}

// An exception out of the game's own code becomes a failure of the script line that asked for the
// frames, worded so that it can be told from a failed check.
void ScenarioRunner::RunFrames(std::int64_t frames) {
  try {
    Phone();
    phones_.Step(frames);
  } catch (const std::exception& error) {
    throw LineFailure(std::string("the game failed during a frame: ") + error.what());
  }
}

// Gives false when the time runs out first; the callers turn that into a failure with their own
// wording.
bool ScenarioRunner::RunUntil(const std::function<bool()>& done, double seconds) {
  Phone();
  // Rounded up so that a part of a frame still gets a whole one: 1.1 s at 0.25 s a frame is 4.4,
  // so 5 frames. Zero seconds allows 0 frames.
  auto maxFrames = static_cast<std::int64_t>(std::ceil(seconds / phones_.FrameTime()));
  try {
    return phones_.RunUntil(done, maxFrames);
  } catch (const std::exception& error) {
    throw LineFailure(std::string("the game failed during a frame: ") + error.what());
  }
}

void ScenarioRunner::RunService(const ServiceCommand& service) {
  App& app = Phone();
  switch (service.kind) {
    case ServiceCommand::Kind::PurchaseOutcome: {
      LocalPurchaseStore* store = LocalStore(app);
      if (!store) throw LineFailure("purchase: this phone has no local purchase store");
      // service.value is an index into this table (0 Buy, 1 Cancel, 2 Fail), so the order here
      // must match the numbers the command parser hands out.
      constexpr PurchaseOutcome OUTCOMES[] = {PurchaseOutcome::Buy, PurchaseOutcome::Cancel, PurchaseOutcome::Fail};
      store->Script({OUTCOMES[service.value]});
      return;
    }
    case ServiceCommand::Kind::FailAdLoads:
      if (HouseAds* ads = LocalAds(app)) {
        ads->FailLoads(service.value);
        return;
      }
      throw LineFailure("ads: this phone has no house ads");
    case ServiceCommand::Kind::WatchAd: {
      HouseAds* ads = LocalAds(app);
      if (!ads || !ads->cardShown()) throw LineFailure("ad watch: no ad is showing");
      // The wait also ends when the card goes away, so that an ad closed early does not use up the
      // whole time. That is why cardShown is asked again afterwards: a true result alone does not
      // mean the ad was watched. The extra second is slack over the ad's own length.
      if (!RunUntil([&] { return ads->cardWatched() || !ads->cardShown(); }, HouseAds::REWARDED_SECONDS + 1) ||
          !ads->cardShown()) {
        throw LineFailure("ad watch: the ad did not play to its end");
      }
      app.TapObject("HouseAdClose");
      RunFrames(2);  // the close, then the callbacks it sends
      return;
    }
  }
}

void ScenarioRunner::Execute(const Line& line) {
  std::visit(
      Overloaded{
          [&](const StartCommand& start) {
            // The seed takes effect only when the phone is made, so a later `start` could not keep
            // its promise.
            if (phones_.Made()) throw LineFailure("start: the phone is already running (start goes first)");
            if (start.seed) seed_ = *start.seed;
            Phone();
          },
          [&](const PhoneCommand& phone) { phones_.Select(phone.name, phone.seed); },
          [&](const ServerCommand& server) {
            net::ClientSettings settings;
            settings.host = server.host;
            settings.port = server.port;
            // A server reachable from elsewhere asks for the operator's key: from the
            // environment, never from the script.
            if (const char* key = std::getenv("COILRUSH_APP_KEY"); key && *key) settings.appKey = key;
            phones_.UseServer(std::move(settings));
          },
          [&](const MatchCommand& match) {
            // On a fresh phone the seed is the phone's own, so `sim --seed S` match 0 replays here.
            const bool fresh = !phones_.Made();
            // Must come before Phone(), which makes the phone from seed_.
            if (fresh) seed_ = match.flags.seed;
            App& phone = Phone();
            // A running phone keeps its random state unless the script wrote seed= itself;
            // otherwise the default in the flags would quietly restart the sequence.
            if (!fresh && match.seedGiven) phone.random().Seed(match.flags.seed);
            // Given before the launch, so the match starts with the stock and gems already in
            // place.
            ApplyStartingWealth(phone, match.flags);
            phones_.Launch(match.flags.options);
          },
          [&](const DiceCommand& dice) {
            // The random script takes doubles; these are face indexes from 0, so a 6 in the script
            // arrives here as 5.
            std::vector<double> faces(dice.faceIndexes.begin(), dice.faceIndexes.end());
            Phone().random().Script("dice", faces);
          },
          [&](const RandomCommand& random) { Phone().random().Script(random.purpose, random.values); },
          [&](const TapCommand& tap) {
            GameObject* target = Phone().world().FindObject(tap.object);
            // Checked here so that a mistyped name fails on this line instead of leaving the
            // script to wait for an effect that never comes.
            if (!target) {
              throw LineFailure("tap: no active object named '" + tap.object + "' in \"" +
                                Phone().world().activeSceneName() + "\"");
            }
            if (tap.atPlace) {
              // Goes by the object's position and not by its name, unlike the other branch.
              Phone().Tap(target->transform().position().XY());
            } else {
              Phone().TapObject(tap.object);
            }
            // One frame lets the game act on the tap before the next line looks at it.
            RunFrames(1);
          },
          [&](const TypeCommand& type) {
            GameObject* target = Phone().world().FindObject(type.object);
            // Finding the object is not enough: text sent to one without an InputField would have
            // nowhere to go.
            if (!target || !target->GetComponent<InputField>()) {
              throw LineFailure("type: no active input field named '" + type.object + "' in \"" +
                                Phone().world().activeSceneName() + "\"");
            }
            Phone().PushInput({InputEvent::Kind::Type, {}, type.object, type.text});
            RunFrames(1);
          },
          [&](const FramesCommand& frames) { RunFrames(frames.count); },
          [&](const ServiceCommand& service) { RunService(service); },
          [&](const SecondsCommand& seconds) {
            // Makes the phone if this is the first line to need one, before time is advanced.
            Phone();
            try {
              phones_.AdvanceSeconds(seconds.seconds);
            } catch (const std::exception& error) {
              throw LineFailure(std::string("the game failed during a frame: ") + error.what());
            }
          },
          [&](const InputCommand& input) {
            Phone();
            try {
              switch (input.kind) {
                // Pause and resume are finished here and leave the lambda; only quit falls out of
                // the switch, to be sent below as an input event with a frame to handle it.
                case InputCommand::Kind::Pause: phones_.Pause(); return;
                case InputCommand::Kind::Resume: phones_.Resume(); return;
                case InputCommand::Kind::Quit: break;
              }
            } catch (const std::exception& error) {
              throw LineFailure(std::string("the game failed during a frame: ") + error.what());
            }
            Phone().PushInput({InputEvent::Kind::Quit, {}, {}, {}});
            RunFrames(1);
          },
          [&](const UntilCommand& until) {
            App& app = Phone();
            bool held = false;
            switch (until.kind) {
              case UntilCommand::Kind::Turn:
                // The scene is asked first, so a turn number read outside a match cannot end the
                // wait.
                held = RunUntil([&] { return probe::InMatchScene(app) && probe::WhosTurn(app) == until.player; },
                                until.within);
                break;
              case UntilCommand::Kind::GameOver:
                held = RunUntil([&] { return probe::IsGameOver(app); }, until.within);
                break;
              case UntilCommand::Kind::Scene:
                held = RunUntil([&] { return app.world().activeSceneName() == until.text; }, until.within);
                break;
              case UntilCommand::Kind::MovingStopped: {
                // The move under way, or else the next one, comes to rest.
                double start = app.time().unscaledTime;
                // Two waits share one budget: first for movement to begin, or at once if it has,
                // then for it to end. With within=10 and a move that begins after 3 s, the second
                // wait gets 7 s. If nothing moves in time, the second wait is skipped and the line
                // fails.
                held = RunUntil([&] { return probe::IsRollingOrMoving(app); }, until.within);
                double left = until.within - (app.time().unscaledTime - start);
                // Whole frames can overshoot the budget a little, which would make `left`
                // negative.
                held = held && RunUntil([&] { return !probe::IsRollingOrMoving(app); }, std::max(0.0, left));
                break;
              }
              case UntilCommand::Kind::Log: {
                // Counted before waiting, so only a new line ends the wait: with 2 matches already
                // in the log, a third is needed. `expect log` is the one that accepts old lines.
                std::size_t before = app.log().Count(until.text);
                held = RunUntil([&] { return app.log().Count(until.text) > before; }, until.within);
                break;
              }
              case UntilCommand::Kind::Field: {
                std::string problem;
                held = RunUntil(
                    [&] {
                      std::optional<Json> value = probe::ReadPath(app, until.path, options_.logLines);
                      // Read again at each check, so both sides of the comparison may change while
                      // the wait goes on.
                      std::optional<std::string> wanted = ValueOf(app, until.text, options_.logLines);
                      if (!wanted) {
                        problem = NoOtherField(until.text);
                        return true;
                      }
                      CompareResult result = Compare(value ? &*value : nullptr, until.comparison, *wanted);
                      problem = result.problem;
                      // A comparison that cannot be made ends the wait at once by answering true,
                      // since more frames are not expected to mend it. `problem` must therefore be
                      // looked at before `held`.
                      return result.holds || !problem.empty();
                    },
                    until.within);
                if (!problem.empty()) throw LineFailure("until " + UntilName(until) + ": " + problem);
                break;
              }
            }
            if (!held) {
              // Read afresh for the message, so a timeout shows how far the field got.
              std::string seen = until.kind == UntilCommand::Kind::Field
                                     ? "; last read " + Shown(probe::ReadPath(app, until.path, options_.logLines))
                                     : "";
              throw LineFailure("until " + UntilName(until) + ": did not happen within " + Seconds(until.within) +
                                " (whosTurn " + std::to_string(probe::WhosTurn(app)) +
                                ", scene \"" + app.world().activeSceneName() + "\"" + seen + ")");
            }
          },
          [&](const ExpectCommand& expect) {
            App& app = Phone();
            if (expect.path == "log") {
              // A quoted line is read as written inside its quotes, as `until log` reads it.
              Json quoted = Json::parse(expect.value, nullptr, /*allow_exceptions=*/false);
              // With exceptions off, text that is not JSON gives a discarded value, which is no
              // string, and the raw words are used instead. A quoted "a \"b\"" becomes a "b".
              std::string text = quoted.is_string() ? quoted.get<std::string>() : expect.value;
              if (!app.log().Contains(text)) throw LineFailure("expect log: no debug log line \"" + text + "\"");
              return;
            }
            std::optional<Json> actual = probe::ReadPath(app, expect.path, options_.logLines);
            // True for everything but == and !=, `contains` included. So the check below stops
            // just those two on a missing field; the rest reach Compare with a null pointer and
            // get their answer there.
            const bool ordering = expect.comparison != Comparison::Equal && expect.comparison != Comparison::NotEqual;
            // Only present/absent may ask about a path that leads nowhere; elsewhere it is a typo.
            if (!actual && TakesValue(expect.comparison) && !ordering) {
              throw LineFailure("expect: the dump has no field '" + expect.path + "'");
            }
            const std::optional<std::string> other = ValueOf(app, expect.value, options_.logLines);
            if (!other) throw LineFailure("expect " + expect.path + ": " + NoOtherField(expect.value));
            const std::string& wanted = *other;
            CompareResult result = Compare(actual ? &*actual : nullptr, expect.comparison, wanted);
            if (!result.problem.empty()) throw LineFailure("expect " + expect.path + ": " + result.problem);
            if (!result.holds) {
              // Shows what an @ reference came to beside the reference itself, as in
              // @object.A.drawIndex (7).
              std::string value = wanted == expect.value ? wanted : expect.value + " (" + wanted + ")";
              // Equality shows the bare value, "want 21"; other comparisons put their word first,
              // "want >= 21".
              std::string want = expect.comparison == Comparison::Equal ? value
                                 : std::string(ComparisonName(expect.comparison)) +
                                       (value.empty() ? "" : " " + value);
              throw LineFailure("expect " + expect.path + ": got " + Shown(actual) + ", want " + want);
            }
          },
          [&](const DumpCommand& dump) {
            std::optional<Json> part = dump.path.empty() ? probe::DumpState(Phone(), options_.logLines)
                                                         : probe::ReadPath(Phone(), dump.path, options_.logLines);
            if (!part) throw LineFailure("dump: the dump has no field '" + dump.path + "'");
            // An indent of -1 keeps the JSON on one line.
            out_ << part->dump(options_.pretty ? 2 : -1) << "\n";
            // Pushed out at once, so the dump is not lost in a buffer if a later line brings the
            // process down.
            out_.flush();
          },
          [&](const LoginCommand& login) {
            App& app = Phone();
            const std::string button = ShownLoginButton(app);
            if (button.empty()) throw LineFailure("login: no login button is showing (logged in already?)");
            // The outcome has to be set before the tap, because the tap is what starts the login.
            if (!SetNextLogin(app, login.outcome)) throw LineFailure("login: this phone has no local social network");
            app.TapObject(button);
            RunFrames(1);
          },
          [&](const LogoutCommand&) {
            App& app = Phone();
            // The button may sit behind the settings window, so that is opened first if needed and
            // the button looked for again a frame later.
            if (!LogoutShown(app)) {
              if (!app.world().FindObject("MenuSettingsButton")) throw LineFailure("logout: the menu's settings button is not showing");
              app.TapObject("MenuSettingsButton");
              RunFrames(1);
            }
            if (!LogoutShown(app)) throw LineFailure("logout: no Log out button is showing (not logged in?)");
            app.TapObject("LogoutButton");
            RunFrames(1);
          },
          [&](const ClockCommand& clock) {
            if (!ApplyClock(Phone(), clock)) throw LineFailure("clock: this phone's internet clock is not set by hand");
          },
          [&](const SettingCommand& setting) {
            SettingsStore& store = Phone().settings();
            // The parser has already decided the type; the store keeps integers and strings
            // through separate calls.
            if (setting.isInteger) {
              store.SetInt(setting.key, setting.integer);
            } else {
              store.SetString(setting.key, setting.value);
            }
          },
      },
      line.command);
}

// Returns 2 before anything has run, 1 when a line failed and 0 otherwise.
int RunScenarioFile(const std::string& path, const RunnerOptions& options, std::ostream& out, std::ostream& err) {
  std::ifstream file(path);
  if (!file) {
    err << path << ": error: cannot open the scenario file\n";
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  Script script;
  try {
    // The whole script is parsed before a runner exists, so a mistake in its last line stops it
    // before the first line has any effect.
    script = ParseScript(text.str());
  } catch (const ScriptError& error) {
    err << path << ":" << error.line() << ": error: " << error.message() << "\n";
    return 2;
  }
  // The trace shares `err` with the error messages, which leaves `out` with nothing but dumps.
  ScenarioRunner runner(options, out, err);
  // A failed run's log is kept too: it is the bug report's match.
  // Every phone's: match-SEED.jsonl offline, match-SEED-NAME.jsonl for the phone NAME.
  auto record = [&] {
    if (options.recordDir.empty()) return;
    for (const auto& [name, app] : runner.AllApps()) {
      // A phone that recorded no match gets no file.
      if (!app->Shared<MatchRecorder>().recording()) continue;
      try {
        WriteMatchLog(*app, options.recordDir, app->seed(), name.empty() ? "" : "-" + name);
      } catch (const std::exception& error) {
        // Reported and passed over: the other phones' logs are still written, and the exit code
        // stays that of the script.
        err << "error: " << error.what() << "\n";
      }
    }
  };
  try {
    runner.Run(script);
    record();
  } catch (const ScriptError& error) {
    record();
    err << path << ":" << error.line() << ": error: " << error.message() << "\n";
    // Null when the script failed before any phone was made; there is no state to dump then.
    if (App* app = runner.CurrentApp()) {
      // What the phone looked like when the line failed, for the bug report.
      err << probe::DumpState(*app, options.logLines).dump() << "\n";
    }
    return 1;
  }
  return 0;
}

}  // namespace coil::scenario
