/*
 * Handles the script commands for login, logout and the internet clock, from words to effect.
 * ParseLoginCommand checks the words and builds a command value without touching the app.
 * SetNextLogin and ApplyClock later act on an app's services, and return false when the installed
 * service is not the kind that a script can steer. The remaining functions report which login and
 * logout buttons are on screen.
 */
#include "app/scenario/login_commands.h"

#include <cctype>

#include "backends/clock/manual_internet_clock.h"
#include "backends/local/social_provider.h"
#include "engine/app/app.h"
#include "engine/world/game_object.h"
#include "frontend/reward_timer.h"
#include "services/service_hub.h"

namespace coil::scenario {

using namespace std::chrono;

namespace {

// The counts include the command word itself, so 1 to 2 means at most one argument.
void Expect(const std::vector<std::string>& words, std::size_t min, std::size_t max, int line, const char* usage) {
  if (words.size() < min || words.size() > max) throw ScriptError(line, std::string("usage: ") + usage);
}

// "24h", "47h59m", "90s", "2d", "1h30m15s".
std::int64_t ParseDurationText(const std::string& text, int line) {
  std::int64_t total = 0;
  std::size_t i = 0;
  bool any = false;
  // Each pass reads one number and its unit and adds them up: 1h30m is 3600 + 1800 = 5400 seconds,
  // or 5400000000 microseconds. Units may come in any order or repeat. A number without a unit, as
  // in 90, is refused.
  while (i < text.size()) {
    std::int64_t n = 0;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      n = n * 10 + (text[i++] - '0');
      if (++digits > 9) throw ScriptError(line, "clock forward: '" + text + "' is too long a time");
    }
    if (digits == 0 || i >= text.size()) {
      throw ScriptError(line, "clock forward: '" + text + "' is not a duration such as 24h, 47h59m, 90s or 2d");
    }
    const char unit = text[i++];
    std::int64_t seconds = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : -1;
    if (seconds < 0) throw ScriptError(line, "clock forward: unknown unit '" + std::string(1, unit) + "' (d, h, m, s)");
    total += n * seconds * 1000000;
    any = true;
  }
  // Reached with nothing read only for an empty text, which would otherwise pass as a time of
  // zero.
  if (!any) throw ScriptError(line, "clock forward: a duration such as 24h is missing");
  return total;
}

// The object must exist and be active together with its parents, so a button inside a closed panel
// does not count.
bool ShownObject(App& app, const char* name) {
  GameObject* object = app.world().FindObject(name);
  return object && object->activeInHierarchy();
}

}  // namespace

// Expects at least one word. Other command names give nullopt rather than an error, so the caller
// can tell an unknown command from a wrong use of these, which throws ScriptError with the script
// line.
std::optional<Command> ParseLoginCommand(const std::vector<std::string>& words, int line) {
  const std::string& name = words[0];
  if (name == "login") {
    Expect(words, 1, 2, line, "login [grant|cancel|fail]");
    // A bare login and login grant both leave the outcome at its default.
    LoginCommand login;
    if (words.size() == 2) {
      if (words[1] == "cancel") login.outcome = LoginCommand::Outcome::Cancel;
      else if (words[1] == "fail") login.outcome = LoginCommand::Outcome::Fail;
      else if (words[1] != "grant") throw ScriptError(line, "login: '" + words[1] + "' is not grant, cancel or fail");
    }
    return login;
  }
  if (name == "logout") {
    Expect(words, 1, 1, line, "logout");
    return LogoutCommand{};
  }
  if (name == "clock") {
    const char* usage = "clock set 2026-12-23T08:00:00Z | clock fail | clock forward 24h";
    Expect(words, 2, 3, line, usage);
    ClockCommand clock;
    // The word count is tested with the word because Expect allows two or three: "clock fail now"
    // gets past it and ends in the usage error below.
    if (words[1] == "fail" && words.size() == 2) {
      clock.kind = ClockCommand::Kind::Fail;
    } else if (words[1] == "set" && words.size() == 3) {
      auto moment = ParseRewardTimer(words[2]);
      // A text without a T is refused even if ParseRewardTimer can read it, so a set always names
      // a time of day.
      if (!moment || words[2].find('T') == std::string::npos) {
        throw ScriptError(line, "clock set: '" + words[2] + "' is not a UTC time such as 2026-12-23T08:00:00Z");
      }
      // Stored as microseconds since the clock's epoch, while forward puts a length of time in the
      // same field; ApplyClock tells them apart by kind.
      clock.microseconds = duration_cast<microseconds>(moment->time_since_epoch()).count();
    } else if (words[1] == "forward" && words.size() == 3) {
      clock.kind = ClockCommand::Kind::Forward;
      clock.microseconds = ParseDurationText(words[2], line);
    } else {
      throw ScriptError(line, std::string("usage: ") + usage);
    }
    return clock;
  }
  return std::nullopt;
}

// The first shown name in the list wins when both buttons are visible; an empty string means
// neither is.
std::string ShownLoginButton(App& app) {
  for (const char* name : {"FacebookLoginButton", "SettingsLoginButton"}) {
    if (ShownObject(app, name)) return name;
  }
  return {};
}

bool LogoutShown(App& app) { return ShownObject(app, "LogoutButton"); }

// Only sets how the provider will answer and starts no login itself. The cast gives null for
// another provider or none at all, and nothing is changed then.
bool SetNextLogin(App& app, LoginCommand::Outcome outcome) {
  auto* sdk = dynamic_cast<local::SocialProvider*>(app.Shared<ServiceHub>().social.get());
  if (!sdk) return false;
  sdk->profile().login = outcome == LoginCommand::Outcome::Grant    ? local::SocialProfile::Login::Grant
                         : outcome == LoginCommand::Outcome::Cancel ? local::SocialProfile::Login::Cancel
                                                                    : local::SocialProfile::Login::Fail;
  return true;
}

bool ApplyClock(App& app, const ClockCommand& command) {
  auto* clock = dynamic_cast<ManualInternetClock*>(app.Shared<ServiceHub>().internetClock.get());
  if (!clock) return false;
  // The tick of system_clock differs between platforms, so microseconds are converted explicitly.
  // Set reads the amount as a moment since the epoch, Forward as a step, and Fail ignores it.
  const auto amount = duration_cast<system_clock::duration>(microseconds(command.microseconds));
  switch (command.kind) {
    case ClockCommand::Kind::Set: clock->Set(system_clock::time_point(amount)); break;
    case ClockCommand::Kind::Fail: clock->Fail(); break;
    case ClockCommand::Kind::Forward: clock->Advance(amount); break;
  }
  return true;
}

}  // namespace coil::scenario
