#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/match_launch.h"

namespace CLI {
class App;
class Option;
class Validator;
}

namespace coil {

class App;

// The match a program starts from its command line (or a scenario line), as the menu would
// choose it, plus the seed of the phone that plays it.
struct MatchFlags {
  MatchOptions options;
  std::uint64_t seed = 1;
  int stock = -1;  // stored total of each loadout power-up; -1: at least one, as the menu requires
  int gems = -1;   // the phone's gems; -1 leaves them as stored
};

// A value that cannot start a match; the message names the flag and what it accepts.
class MatchFlagError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

inline constexpr int MIN_PLAYERS = 2;
inline constexpr int MAX_PLAYERS = 4;
inline constexpr int MAX_LOADOUT = 3;  // power-ups taken into one match

// Each throws MatchFlagError with a message that says what is accepted.
int ParsePlayers(std::string_view text);
// "classic", "cobra", "rattlesnake", "rainforest" in any case, or 0..3.
Boards ParseBoard(std::string_view text);
int ParseBet(std::string_view text);
// "true/false", "yes/no", "on/off", "1/0".
bool ParseBool(std::string_view text, std::string_view flag);
std::uint64_t ParseSeed(std::string_view text);
// Comma separated; an empty entry keeps its default bot name.
std::vector<std::string> ParseNameList(std::string_view text);
// Comma separated names ("shield", "magnet", "catapult" or "boost", "swap", "freeze") or ids 1..5.
std::vector<int> ParsePowerups(std::string_view text);
const char* PowerupName(int id);

// A whole number 0 or more for --stock and --gems.
int ParseAmount(std::string_view text, std::string_view flag);

// Writes the starting stock of the loadout and the gems into the phone's store, as the menu's
// loadout and the shop would have left them. Call before LaunchMatch.
void ApplyStartingWealth(App& app, const MatchFlags& flags);

// Throws MatchFlagError when the phone's coins cannot pay the stake of `options`, as the
// menu's Play refuses it; the message says what the stake needs and what the phone has.
void CheckStakeAffordable(App& app, const MatchOptions& options);

// Checks what only the whole set can tell (bot names need a bot match and a seat each).
void ValidateMatchFlags(const MatchFlags& flags);

// CLI::Range for real numbers, refusing NaN and infinities, which CLI::Range lets through.
CLI::Validator FiniteRange(double min, double max);
// --frame-time of the headless commands: seconds of one fixed frame, 0.001 to 1.
CLI::Option* AddFrameTimeOption(CLI::App& command, double& seconds);

// Adds --players, --board, --bot, --bet, --bot-names, --auto, --powerups, --stock, --gems and --seed to a
// command; after parsing, `flags` holds a validated match. `withAuto` false leaves --auto out
// for commands that always auto-roll.
void AddMatchFlags(CLI::App& command, MatchFlags& flags, bool withAuto = true);

}  // namespace coil
