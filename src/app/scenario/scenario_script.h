#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/match_flags.h"
#include "app/scenario/json_path.h"

namespace coil::scenario {

// A broken script: the line it is on (1-based, 0 for the whole script) and what to fix.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error(message), line_(line), message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

inline constexpr double DEFAULT_UNTIL_SECONDS = 600;  // simulated seconds an `until` may take

// `start [seed=S]`: a fresh phone at the menu, before any match.
struct StartCommand {
  std::optional<std::uint64_t> seed;
};
// `match key=value...`: a match started from the menu as the menu would.
struct MatchCommand {
  MatchFlags flags;
  bool seedGiven = false;
};
// `dice 6 3 1`: the next dice faces, in pips.
struct DiceCommand {
  std::vector<int> faceIndexes;  // pips - 1
};
// `random <purpose> v...`: the next draws of any purpose, raw values.
struct RandomCommand {
  std::string purpose;
  std::vector<double> values;
};
// `tap <object>`: a finger on the named object's button, then one frame.
struct TapCommand {
  std::string object;
  bool atPlace = false;  // a finger where the object is drawn: whatever is on top there takes it
};
// `type <object> <text>`: the player types `text` into the input field on the named object
// (replacing what it held), then one frame.
struct TypeCommand {
  std::string object;
  std::string text;
};
struct FramesCommand {
  std::int64_t count = 0;
};
struct SecondsCommand {
  double seconds = 0;
};
// `input pause|resume|quit`: the app goes to the background, comes back, or closes.
struct InputCommand {
  enum class Kind { Pause, Resume, Quit };
  Kind kind = Kind::Pause;
};
// `until <condition>`, or `until <path> <comparison> [value]` on any field a path reads.
struct UntilCommand {
  enum class Kind { Turn, GameOver, Scene, MovingStopped, Log, Field };
  Kind kind = Kind::GameOver;
  int player = 0;      // Turn
  std::string text;    // Scene: its name; Log: a line to look for; Field: the value
  std::string path;    // Field
  Comparison comparison = Comparison::Equal;  // Field
  double within = DEFAULT_UNTIL_SECONDS;
};
// `expect <path> [comparison] <value>`: a field holds against the value (equals it unless a
// comparison is written); `expect <path> present|absent`.
struct ExpectCommand {
  std::string path;
  std::string value;
  Comparison comparison = Comparison::Equal;
};
// `dump [path]`: the state (or one field of it) as one JSON line.
struct DumpCommand {
  std::string path;
};
// `setting <key> <value>`: an integer or text in the phone's settings store.
struct SettingCommand {
  std::string key;
  std::string value;
  bool isInteger = false;
  int integer = 0;
};

// The outside services' side of a scene: `purchase buy|cancel|fail` (the store's next answer),
// `ads fail N|always|never` (loads of house ads), `ad watch` (the video shown plays to its end and
// is closed).
struct ServiceCommand {
  enum class Kind { PurchaseOutcome, FailAdLoads, WatchAd };
  Kind kind = Kind::WatchAd;
  int value = 0;  // PurchaseOutcome: 0 buy, 1 cancel, 2 fail; FailAdLoads: loads, -1 every one
};

// `login [grant|cancel|fail]`: the player taps the social login button that is showing; the
// network grants the login (the default), or the player cancels it, or it fails. Then one frame.
struct LoginCommand {
  enum class Outcome { Grant, Cancel, Fail };
  Outcome outcome = Outcome::Grant;
};
// `logout`: the player opens the settings (when closed) and taps Log out; a frame after each tap.
struct LogoutCommand {};
// `clock set TIME`, `clock fail`, `clock forward DURATION`: the internet clock answers with TIME
// (ISO 8601 UTC), cannot be reached, or moves on.
struct ClockCommand {
  enum class Kind { Set, Fail, Forward };
  Kind kind = Kind::Set;
  std::int64_t microseconds = 0;  // Set: since 1970 (UTC); Forward: how far
};

// `phone NAME [seed=S]`: the next lines drive the named phone, made (online, connected) when new.
struct PhoneCommand {
  std::string name;
  std::optional<std::uint64_t> seed;
};
// `server HOST[:PORT]`: the phones go to this server instead of one hosted in this process.
struct ServerCommand {
  std::string address;  // as written
  std::string host;
  std::uint16_t port = 0;
};

using Command = std::variant<StartCommand, PhoneCommand, ServerCommand, MatchCommand, DiceCommand, RandomCommand, TapCommand, TypeCommand, FramesCommand,
                             SecondsCommand, InputCommand, UntilCommand, ExpectCommand, DumpCommand,
                             SettingCommand, ServiceCommand, LoginCommand, LogoutCommand, ClockCommand>;

struct Line {
  int number = 0;      // 1-based line of the script
  std::string source;  // the line as written, for messages
  Command command;
};

struct Script {
  std::vector<Line> lines;
};

// The whole script is checked before anything runs; the first bad line throws ScriptError.
Script ParseScript(const std::string& text);

// Whitespace separated words; "double quotes" keep spaces, `#` at the start of a word ends the line.
std::vector<std::string> SplitWords(const std::string& line, int lineNumber);

}  // namespace coil::scenario
