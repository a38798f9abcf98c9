/*
 * Turns command-line text into a checked match setup. The text of a flag that takes a value goes
 * through a parser that throws MatchFlagError, AsFlagValue turns that into a CLI11 error, and the
 * result lands in the caller's MatchFlags. ValidateMatchFlags runs once the command is parsed, for
 * rules that span several flags. ApplyStartingWealth and CheckStakeAffordable come later and need
 * a phone: the first writes to its store, the second compares the stake with its coins.
 */
#include "app/match_flags.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "match/currency.h"

namespace coil {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for most negative values,
  // which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

// Whole-text integer, no sign tricks or trailing junk.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
  if (text.empty()) return false;
  // from_chars skips no spaces and takes no plus sign, but it reads a minus for signed types, so
  // callers parsing an int check the lower bound themselves. For 12x it stops at the x, short of
  // the end, and the text is refused.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

// The parts are views into the text, which must outlive them. An empty text gives one empty part,
// and a trailing comma adds an empty part at the end.
std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

struct PowerupEntry {
  const char* name;
  int id;
};
// catapult stands before boost because PowerupName returns the first entry with a given id, so 3
// is reported as catapult.
constexpr PowerupEntry POWERUPS[] = {{"shield", 1}, {"magnet", 2}, {"catapult", 3}, {"boost", 3},
                                     {"swap", 4},   {"freeze", 5}};

// Runs a parser on a flag's text and turns its error into the one CLI11 reports.
template <class F>
void AsFlagValue(F&& parse) {
  try {
    parse();
  } catch (const MatchFlagError& error) {
    // ValidationError is one of CLI11's parse errors, so it reaches whoever handles those.
    throw CLI::ValidationError(error.what());
  }
}

}  // namespace

int ParsePlayers(std::string_view text) {
  int players = 0;
  if (!ParseWhole(text, players) || players < MIN_PLAYERS || players > MAX_PLAYERS) {
    throw MatchFlagError("players: '" + std::string(text) + "' is not 2, 3 or 4");
  }
  return players;
}

Boards ParseBoard(std::string_view text) {
  static_assert(static_cast<int>(Boards::Rainforest) == 3, "board numbers follow the enumeration");
  const std::string lower = Lower(text);
  // Numbers are matched as text, so 3 is accepted and 03 is not. The loop's bound and the cast
  // rely on the numbering asserted above.
  for (int value = 0; value <= 3; ++value) {
    auto board = static_cast<Boards>(value);
    if (lower == Lower(BoardName(board)) || lower == std::to_string(value)) return board;
  }
  throw MatchFlagError("board: '" + std::string(text) + "' is not classic, cobra, rattlesnake, rainforest or 0..3");
}

int ParseBet(std::string_view text) {
  int bet = 0;
  // A text of -5 parses and is stopped by the sign check; a number too large for an int fails in
  // ParseWhole and gets the same message.
  if (!ParseWhole(text, bet) || bet < 0) {
    throw MatchFlagError("bet: '" + std::string(text) + "' is not a whole number of coins, 0 or more");
  }
  return bet;
}

bool ParseBool(std::string_view text, std::string_view flag) {
  const std::string lower = Lower(text);
  if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") return true;
  if (lower == "false" || lower == "no" || lower == "off" || lower == "0") return false;
  throw MatchFlagError(std::string(flag) + ": '" + std::string(text) + "' is not true or false");
}

std::uint64_t ParseSeed(std::string_view text) {
  std::uint64_t seed = 0;
  // The type is unsigned, so a minus sign fails; 18446744073709551615 is the largest seed
  // accepted.
  if (!ParseWhole(text, seed)) {
    throw MatchFlagError("seed: '" + std::string(text) + "' is not a whole number from 0 to " +
                         std::to_string(std::numeric_limits<std::uint64_t>::max()));
  }
  return seed;
}

std::vector<std::string> ParseNameList(std::string_view text) {
  std::vector<std::string> names;
  // Empty parts are kept so that later names hold their positions: A,,C gives three entries, the
  // second empty. An empty text gives one empty name, which ValidateMatchFlags counts.
  for (std::string_view part : SplitCommas(text)) names.emplace_back(part);
  return names;
}

std::vector<int> ParsePowerups(std::string_view text) {
  std::vector<int> ids;
  // Without this, SplitCommas would give one empty part and the loop would refuse it.
  if (text.empty()) return ids;
  for (std::string_view part : SplitCommas(text)) {
    const std::string lower = Lower(part);
    int id = 0;
    for (const PowerupEntry& entry : POWERUPS) {
      if (lower == entry.name) id = entry.id;
    }
    // An id still 0 means no name matched, and only then is the part read as a number.
    if (id == 0 && (!ParseWhole(std::string_view(lower), id) || id < 1 || id > 5)) {
      throw MatchFlagError("powerups: '" + std::string(part) +
                           "' is not shield, magnet, catapult (boost), swap, freeze or an id 1..5");
    }
    // Compared by id, so boost,3 is refused too: both are 3, and the message calls it catapult.
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      throw MatchFlagError(std::string("powerups: ") + PowerupName(id) + " is listed twice");
    }
    ids.push_back(id);
  }
  if (ids.size() > static_cast<std::size_t>(MAX_LOADOUT)) {
    throw MatchFlagError("powerups: at most " + std::to_string(MAX_LOADOUT) + " power-ups go into a match, " +
                         std::to_string(ids.size()) + " given");
  }
  return ids;
}

const char* PowerupName(int id) {
  for (const PowerupEntry& entry : POWERUPS) {
    if (entry.id == id) return entry.name;
  }
  return "unknown";
}

int ParseAmount(std::string_view text, std::string_view flag) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Since a negative is refused, the -1 that means "not given" cannot come from the command line.
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw MatchFlagError(std::string(flag) + ": '" + std::string(text) + "' is not a whole number, 0 or more");
  }
  return value;
}

void ApplyStartingWealth(App& app, const MatchFlags& flags) {
  Currency currency(app);
  for (int id : flags.options.powerups) {
    // With no stock given, a stored 0 is raised to 1 and a stored 4 stays; a given stock, even 0,
    // replaces what is stored.
    int want = flags.stock >= 0 ? flags.stock : std::max(1, currency.Stock(id));
    if (currency.Stock(id) != want) currency.SetCurrency(Currency::StockKey(id), want);
  }
  if (flags.gems >= 0) currency.SetCurrency(Currency::TOTAL_GEMS, flags.gems);
}

void CheckStakeAffordable(App& app, const MatchOptions& options) {
  const int coins = Currency(app).TotalCoins();
  // A stake equal to the coins passes.
  if (options.bet > coins) {
    throw MatchFlagError("bet: a stake of " + std::to_string(options.bet) + " needs " + std::to_string(options.bet) +
                         " coins and the profile has " + std::to_string(coins));
  }
}

void ValidateMatchFlags(const MatchFlags& flags) {
  const MatchOptions& options = flags.options;
  // Catches options filled in without ParsePlayers. The seat check below relies on it: players - 1
  // is converted to an unsigned type, where a negative would turn huge.
  if (options.players < MIN_PLAYERS || options.players > MAX_PLAYERS) {
    throw MatchFlagError("players: " + std::to_string(options.players) + " is not 2, 3 or 4");
  }
  if (!options.botNames.empty() && !options.botMatch) {
    throw MatchFlagError("bot names are only for a bot match: add --bot (bot=true)");
  }
  // The human takes one seat, so a 3-player match has room for 2 names; empty entries count as
  // well.
  if (options.botNames.size() > static_cast<std::size_t>(options.players - 1)) {
    throw MatchFlagError("bot names: " + std::to_string(options.botNames.size()) + " names for " +
                         std::to_string(options.players - 1) + " bot seats of a " +
                         std::to_string(options.players) + "-player match");
  }
  if (options.bet < 0) throw MatchFlagError("bet: " + std::to_string(options.bet) + " is below 0");
}

CLI::Validator FiniteRange(double min, double max) {
  CLI::Range range(min, max);
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        double value = 0;
        // Text that is no number is left to the range check, which words that error. NaN needs its
        // own test because comparisons with it are false, so it is neither below min nor above
        // max.
        if (CLI::detail::lexical_cast(text, value) && !std::isfinite(value)) return "'" + text + "' is not a finite number";
        return range(text);
      },
      range.get_description());
}

CLI::Option* AddFrameTimeOption(CLI::App& command, double& seconds) {
  return command.add_option("--frame-time", seconds, "seconds of one frame (default 1/60)")
      ->check(FiniteRange(0.001, 1.0));
}

void AddMatchFlags(CLI::App& command, MatchFlags& flags, bool withAuto) {
  // The callbacks below hold references into flags and run during parsing, so flags must still be
  // alive then.
  MatchOptions& options = flags.options;
  command
      .add_option_function<std::string>(
          "--players", [&options](const std::string& text) { AsFlagValue([&] { options.players = ParsePlayers(text); }); },
          "players in the match, 2..4 (default 4)")
      ->type_name("P");
  command
      .add_option_function<std::string>(
          "--board", [&options](const std::string& text) { AsFlagValue([&] { options.board = ParseBoard(text); }); },
          "classic, cobra, rattlesnake, rainforest or 0..3 (default classic)")
      ->type_name("BOARD");
  command.add_flag("--bot", options.botMatch, "a bot match instead of an offline match");
  command
      .add_option_function<std::string>(
          "--bet", [&options](const std::string& text) { AsFlagValue([&] { options.bet = ParseBet(text); }); },
          "coin stake, charged at the start (default 0)")
      ->type_name("N");
  command
      .add_option_function<std::string>(
          "--bot-names",
          [&options](const std::string& text) { AsFlagValue([&] { options.botNames = ParseNameList(text); }); },
          "bot names for players 1..n-1, comma separated (bot match; empty entries get default names)")
      ->type_name("A,B,C");
  if (withAuto) command.add_flag("--auto", options.playerAuto, "the human's dice rolls by itself (isPlayerAuto)");
  command
      .add_option_function<std::string>(
          "--powerups",
          [&options](const std::string& text) { AsFlagValue([&] { options.powerups = ParsePowerups(text); }); },
          "up to 3 of shield, magnet, catapult, swap, freeze, comma separated")
      ->type_name("LIST");
  command
      .add_option_function<std::string>(
          "--stock",
          [&flags](const std::string& text) { AsFlagValue([&] { flags.stock = ParseAmount(text, "stock"); }); },
          "stored total of each power-up in --powerups before the match (default: at least 1)")
      ->type_name("N");
  command
      .add_option_function<std::string>(
          "--gems", [&flags](const std::string& text) { AsFlagValue([&] { flags.gems = ParseAmount(text, "gems"); }); },
          "the phone's gems before the match, for re-rolls (default: as stored)")
      ->type_name("N");
  command
      .add_option_function<std::string>(
          "--seed", [&flags](const std::string& text) { AsFlagValue([&] { flags.seed = ParseSeed(text); }); },
          "seed of the phone's random numbers (default 1: fixed, so a run replays)")
      ->type_name("S");
  // Runs after the command's options are in, so their order does not matter: --bot-names may come
  // before --bot.
  command.parse_complete_callback([&flags] { AsFlagValue([&] { ValidateMatchFlags(flags); }); });
}

}  // namespace coil
