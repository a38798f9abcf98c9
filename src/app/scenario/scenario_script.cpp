/*
 * Turns script text into typed commands, and refuses mistakes with their line number before
 * anything runs. ParseScript splits each line into words with SplitWords, and ParseCommand picks a
 * parser by the first word, falling through to the power-up, shop and login parsers for names it
 * does not know. Words lose their quotes on the way, so values that may be JSON are cut from the
 * source line again by RawRest. Once the lines are all parsed, CheckPhoneOrder checks what no
 * single line can show: where `phone`, `server` and `start` stand relative to each other.
 */
#include "app/scenario/scenario_script.h"

#include "app/scenario/login_commands.h"
#include "app/scenario/powerup_commands.h"
#include "app/scenario/shop_commands.h"
#include "backends/net/client_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace coil::scenario {

namespace {

// Both bounds of what a script may ask of the clock: long enough for any match, short enough
// that a typo (`frames 10000000000`) fails instead of running for hours.
constexpr std::int64_t MAX_FRAMES = 10'000'000;
// Game seconds, checked by ParseDuration for `seconds` and for within= alike.
constexpr double MAX_SECONDS = 100'000;

// Declared early because ComparedValue needs it ahead of its definition.
std::string RawRest(const std::string& line, std::size_t skip);

// Reads a whole number with from_chars, which ignores the locale and accepts no leading blank or
// plus sign. `what` names the command in the message.
std::int64_t ParseCount(const std::string& text, int line, const char* what) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses leftovers: "12x" stops at the x. Empty text and numbers too big for 64
  // bits come back as an error code, and -1 parses but fails the range.
  if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > MAX_FRAMES) {
    throw ScriptError(line, std::string(what) + ": '" + text + "' is not a whole number from 0 to " +
                                std::to_string(MAX_FRAMES));
  }
  return value;
}

double ParseNumber(const std::string& text, int line, const char* what) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", so finiteness needs its own test. Negative numbers
  // and forms such as 1e3 pass.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    throw ScriptError(line, std::string(what) + ": '" + text + "' is not a number");
  }
  return value;
}

// Zero is allowed and so is the upper bound itself.
double ParseDuration(const std::string& text, int line, const char* what) {
  double seconds = ParseNumber(text, line, what);
  if (seconds < 0 || seconds > MAX_SECONDS) {
    // The cast keeps the bound readable: 100000 instead of 100000.000000.
    throw ScriptError(line, std::string(what) + ": '" + text + "' is not a number of seconds from 0 to " +
                                std::to_string(static_cast<int>(MAX_SECONDS)));
  }
  return seconds;
}

// key=value words after the command's own words.
std::map<std::string, std::string> ParseOptions(const std::vector<std::string>& words, std::size_t first,
                                                int line) {
  // Sorted by key, so callers apply options in that order and not as written. No option may depend
  // on one written before it.
  std::map<std::string, std::string> options;
  for (std::size_t i = first; i < words.size(); ++i) {
    // Only the first '=' divides: a=b=c gives key a with value b=c. An empty value, as in bet=,
    // passes here and is left to the option's own parser.
    std::size_t equals = words[i].find('=');
    if (equals == std::string::npos || equals == 0) {
      throw ScriptError(line, "'" + words[i] + "' is not key=value");
    }
    std::string key = words[i].substr(0, equals);
    // emplace leaves the first value alone and reports the clash, so a repeated key is an error
    // and not a silent override.
    if (!options.emplace(key, words[i].substr(equals + 1)).second) {
      throw ScriptError(line, "'" + key + "' is given twice");
    }
  }
  return options;
}

// The counts include the command word itself, and both ends are allowed: 2, 2 means one argument
// exactly.
void ExpectWords(const std::vector<std::string>& words, std::size_t min, std::size_t max, int line,
                 const char* usage) {
  if (words.size() < min || words.size() > max) throw ScriptError(line, std::string("usage: ") + usage);
}

// Turns a MatchFlagError into an error of this line.
template <class F>
auto OnLine(int line, F&& parse) {
  // Other exceptions pass through untouched, so ParseMatch can throw its own ScriptError from
  // inside the callback.
  try {
    return parse();
  } catch (const MatchFlagError& error) {
    throw ScriptError(line, error.what());
  }
}

// The seed stays empty when none is written, and the runner then keeps its default of 1.
Command ParseStart(const std::vector<std::string>& words, int line) {
  StartCommand start;
  for (const auto& [key, value] : ParseOptions(words, 1, line)) {
    if (key != "seed") throw ScriptError(line, "start: unknown option '" + key + "' (seed)");
    start.seed = OnLine(line, [&] { return ParseSeed(value); });
  }
  return start;
}

Command ParsePhone(const std::vector<std::string>& words, int line) {
  const char* usage = "phone NAME [seed=S] (phone Ada, then the lines for Ada's phone)";
  // Catches a forgotten name: in `phone seed=3` the second word is an option, and the usage text
  // helps more than a complaint about the '='.
  if (words.size() < 2 || words[1].find('=') != std::string::npos) throw ScriptError(line, std::string("usage: ") + usage);
  // The name goes into the file names of run --record, so it is no path.
  const bool plain = std::all_of(words[1].begin(), words[1].end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_';
  });
  // Names such as a/b or .. stop here, before one can end up in a file name.
  if (!plain) throw ScriptError(line, "phone: a name is letters, digits, '-' and '_' only, not '" + words[1] + "'");
  PhoneCommand phone{words[1], {}};
  for (const auto& [key, value] : ParseOptions(words, 2, line)) {
    if (key != "seed") throw ScriptError(line, "phone: unknown option '" + key + "' (seed)");
    phone.seed = OnLine(line, [&] { return ParseSeed(value); });
  }
  return phone;
}

Command ParseServer(const std::vector<std::string>& words, int line) {
  ExpectWords(words, 2, 2, line, "server HOST[:PORT] (server 127.0.0.1:7350)");
  // Used only to check and split the address; the command carries host and port on, and the runner
  // builds its own settings from them.
  net::ClientSettings settings;
  try {
    net::ParseServerAddress(words[1], settings, "server");
  } catch (const std::exception& error) {
    throw ScriptError(line, error.what());
  }
  return ServerCommand{words[1], settings.host, settings.port};
}

// Lines that need a phone come after the `phone` line that names it, in a script that has one;
// `start` and `server` keep to their places.
void CheckPhoneOrder(const Script& script) {
  const bool online = std::any_of(script.lines.begin(), script.lines.end(),
                                  [](const Line& l) { return std::holds_alternative<PhoneCommand>(l.command); });
  // Both flags describe the lines already passed, so the walk has to follow script order.
  bool named = false;
  bool serverGiven = false;
  for (const Line& l : script.lines) {
    if (std::holds_alternative<PhoneCommand>(l.command)) {
      named = true;
    } else if (std::holds_alternative<ServerCommand>(l.command)) {
      // Tested ahead of the missing-phone case below, since `server` is the one command that may
      // stand before the first `phone`.
      if (!online) throw ScriptError(l.number, "server: only phones named by `phone NAME` lines go online");
      if (named || serverGiven) throw ScriptError(l.number, "server: give it once, before the first `phone` line");
      serverGiven = true;
    } else if (online && std::holds_alternative<StartCommand>(l.command)) {
      // Refused at any place in such a script. It is tested before `named` so that the message
      // points to seed= and not to a missing phone.
      throw ScriptError(l.number, "start: a script with phones gives each its seed: phone NAME seed=S");
    } else if (online && !named) {
      throw ScriptError(l.number, "no phone yet: name one with `phone NAME` before the lines that drive it");
    }
  }
}

// Fills the match flags option by option and then checks them as a whole. Options left out keep
// the defaults of MatchCommand.
Command ParseMatch(const std::vector<std::string>& words, int line) {
  MatchCommand match;
  // Refers into `match`, so what is written here is part of the returned command.
  MatchOptions& options = match.flags.options;
  for (const auto& [key, value] : ParseOptions(words, 1, line)) {
    OnLine(line, [&] {
      if (key == "players") {
        options.players = ParsePlayers(value);
      } else if (key == "board") {
        options.board = ParseBoard(value);
      } else if (key == "bot") {
        options.botMatch = ParseBool(value, "bot");
      } else if (key == "bet") {
        options.bet = ParseBet(value);
      } else if (key == "auto") {
        options.playerAuto = ParseBool(value, "auto");
      } else if (key == "bots") {
        options.botNames = ParseNameList(value);
      } else if (key == "powerups") {
        options.powerups = ParsePowerups(value);
      } else if (key == "stock") {
        match.flags.stock = ParseAmount(value, "stock");
      } else if (key == "gems") {
        match.flags.gems = ParseAmount(value, "gems");
      } else if (key == "seed") {
        match.flags.seed = ParseSeed(value);
        // Lets the runner tell a written seed from the default; a phone that is already running is
        // reseeded only for a written one.
        match.seedGiven = true;
      } else {
        throw ScriptError(line, "match: unknown option '" + key +
                                    "' (players, board, bot, bet, auto, bots, powerups, stock, gems, seed)");
      }
    });
  }
  // Left until the flags are complete, because options arrive in key order and a check made
  // halfway would see only some of them.
  OnLine(line, [&] { ValidateMatchFlags(match.flags); });
  return match;
}

Command ParseDice(const std::vector<std::string>& words, int line) {
  if (words.size() < 2) throw ScriptError(line, "usage: dice PIPS... (each 1..6)");
  DiceCommand dice;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    // One character exactly, so "12" is refused and not read as two dice.
    if (word.size() != 1 || word[0] < '1' || word[0] > '6') {
      throw ScriptError(line, "dice: '" + word + "' is not a number of pips 1..6");
    }
    // Stored as an index from 0: a 4 becomes 3.
    dice.faceIndexes.push_back(word[0] - '1');
  }
  return dice;
}

Command ParseRandom(const std::vector<std::string>& words, int line) {
  // The purpose is taken as written and not checked against known names; the values only have to
  // be finite numbers.
  if (words.size() < 3) throw ScriptError(line, "usage: random PURPOSE VALUE... (e.g. random bot_wait 0.3)");
  RandomCommand random{words[1], {}};
  for (std::size_t i = 2; i < words.size(); ++i) random.values.push_back(ParseNumber(words[i], line, "random"));
  return random;
}

Command ParseInput(const std::vector<std::string>& words, int line) {
  ExpectWords(words, 2, 2, line, "input pause|resume|quit");
  if (words[1] == "pause") return InputCommand{InputCommand::Kind::Pause};
  if (words[1] == "resume") return InputCommand{InputCommand::Kind::Resume};
  if (words[1] == "quit") return InputCommand{InputCommand::Kind::Quit};
  throw ScriptError(line, "input: '" + words[1] + "' is not pause, resume or quit");
}

// The value after a comparison word, as written (JSON may hold spaces), or nothing for
// `present` and `absent`; a value where none belongs, or none where one does, is an error.
std::string ComparedValue(const std::vector<std::string>& words, const std::string& source, Comparison comparison,
                          std::size_t valueWord, bool trailingWithin, int line, const char* usage) {
  if (!TakesValue(comparison)) {
    // valueWord is the index where a value would start, so `present` and `absent` need exactly
    // that many words. A trailing within= has already been taken off the list by ParseUntil.
    if (words.size() != valueWord) {
      throw ScriptError(line, std::string(ComparisonName(comparison)) + " takes no value (usage: " + usage + ")");
    }
    return "";
  }
  if (words.size() <= valueWord) {
    throw ScriptError(line, std::string(ComparisonName(comparison)) + " needs a value (usage: " + usage + ")");
  }
  // Cut from the source because SplitWords has dropped the quotes that a JSON value needs.
  std::string value = RawRest(source, valueWord);
  if (trailingWithin) {
    // The source still ends in within=, which has to go. From "5  within=10" the last blank is at
    // 2 and the last character before the blanks at 0, which leaves "5".
    std::size_t cut = value.find_last_of(" \t");
    value = cut == std::string::npos ? "" : value.substr(0, value.find_last_not_of(" \t", cut) + 1);
  }
  return value;
}

// Takes its own copy of the words, because a closing within= is removed before the rest is
// counted.
Command ParseUntil(std::vector<std::string> words, const std::string& source, int line) {
  const char* usage =
      "until turn P | gameover | scene NAME | moving-stopped | log TEXT | PATH COMPARISON [VALUE]  [within=SECONDS]";
  UntilCommand until;
  bool trailingWithin = false;
  // With three words or more the option cannot be the condition itself, so `until within=5` is
  // refused further down as an unknown condition.
  if (words.size() >= 3 && words.back().rfind("within=", 0) == 0) {
    until.within = ParseDuration(words.back().substr(7), line, "within");
    words.pop_back();
    trailingWithin = true;
  }
  if (words.size() < 2) throw ScriptError(line, std::string("usage: ") + usage);
  const std::string& what = words[1];
  // Looked at before the keywords, so a field may share a name with one: `until turn == 2` reads a
  // field called turn, while `until turn 2` waits for player 2.
  if (words.size() >= 3 && ParseComparison(words[2])) {
    until.kind = UntilCommand::Kind::Field;
    until.path = what;
    until.comparison = *ParseComparison(words[2]);
    until.text = ComparedValue(words, source, until.comparison, 3, trailingWithin, line, usage);
    return until;
  }
  if (what == "turn") {
    ExpectWords(words, 3, 3, line, usage);
    std::int64_t player = ParseCount(words[2], line, "until turn");
    // ParseCount allows far larger numbers, so the player index needs its own limit. It counts
    // from 0.
    if (player >= MAX_PLAYERS) throw ScriptError(line, "until turn: player index " + words[2] + " is not 0..3");
    until.kind = UntilCommand::Kind::Turn;
    until.player = static_cast<int>(player);
  } else if (what == "gameover") {
    ExpectWords(words, 2, 2, line, usage);
    until.kind = UntilCommand::Kind::GameOver;
  } else if (what == "scene") {
    ExpectWords(words, 3, 3, line, usage);
    until.kind = UntilCommand::Kind::Scene;
    until.text = words[2];
  } else if (what == "moving-stopped") {
    ExpectWords(words, 2, 2, line, usage);
    until.kind = UntilCommand::Kind::MovingStopped;
  } else if (what == "log") {
    // The text has to be a single word, so anything with blanks in it must be quoted; this usage
    // line shows the quotes.
    ExpectWords(words, 3, 3, line, "until log \"TEXT\" [within=SECONDS]");
    until.kind = UntilCommand::Kind::Log;
    until.text = words[2];
  } else {
    throw ScriptError(line, "until: '" + what +
                                "' is not turn, gameover, scene, moving-stopped or log, nor a path followed by a "
                                "comparison (==, !=, <, <=, >, >=, contains, present, absent)");
  }
  return until;
}

// The type follows from the text alone. As the quotes are gone by now, "42" and 42 are both
// integers.
Command ParseSetting(const std::vector<std::string>& words, int line) {
  ExpectWords(words, 3, 3, line, "setting KEY VALUE");
  SettingCommand setting{words[1], words[2], false, 0};
  const std::string& value = words[2];
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), setting.integer);
  // Only a number that fills the whole word counts. In "42x" the parse stops early, leaving 42 in
  // `integer` but the flag false, and the runner stores the text. A number too large for the field
  // is stored as text too.
  setting.isInteger = error == std::errc{} && end == value.data() + value.size();
  return setting;
}

// The text after the first `skip` words of a line as written, quotes kept, without a trailing
// comment: the value of `expect`, which may be JSON with quotes of its own.
std::string RawRest(const std::string& line, std::size_t skip) {
  // With skip 2, the line `expect a.b "x y" # note` gives "x y" with its quotes.
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  };
  for (std::size_t word = 0; word < skip; ++word) {
    skipSpace();
    // Blanks inside quotes do not end a word, so the words skipped here line up with those of
    // SplitWords.
    bool quoted = false;
    while (i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i])))) {
      if (line[i] == '"') quoted = !quoted;
      ++i;
    }
  }
  skipSpace();
  // Follows the last character that is not blank, so spaces before a comment or at the end of the
  // line are left out. If nothing follows the skipped words, the result is empty.
  std::size_t end = i;
  bool quoted = false;
  for (std::size_t j = i; j < line.size(); ++j) {
    // A quote behind a backslash belongs to the text and leaves the state as it is.
    if (line[j] == '"' && (j == 0 || line[j - 1] != '\\')) quoted = !quoted;
    // A '#' opens a comment only outside quotes and after a blank, so a value like a#b stays
    // whole.
    if (!quoted && line[j] == '#' && std::isspace(static_cast<unsigned char>(line[j - 1]))) break;
    if (!std::isspace(static_cast<unsigned char>(line[j]))) end = j + 1;
  }
  return line.substr(i, end - i);
}

// Needs at least one word; ParseScript passes no empty lists.
Command ParseCommand(const std::vector<std::string>& words, const std::string& source, int line) {
  const std::string& name = words[0];
  if (name == "start") return ParseStart(words, line);
  if (name == "phone") return ParsePhone(words, line);
  if (name == "server") return ParseServer(words, line);
  if (name == "match") return ParseMatch(words, line);
  if (name == "dice") return ParseDice(words, line);
  if (name == "random") return ParseRandom(words, line);
  if (name == "tap") {
    ExpectWords(words, 2, 3, line, "tap OBJECT_NAME, or tap at OBJECT_NAME (quote names with spaces)");
    // Only three words make the `at` form, so `tap at` taps an object named "at".
    if (words.size() == 3) {
      if (words[1] != "at") throw ScriptError(line, "usage: tap OBJECT_NAME, or tap at OBJECT_NAME");
      return TapCommand{words[2], true};
    }
    return TapCommand{words[1]};
  }
  if (name == "type") {
    ExpectWords(words, 3, 3, line, "type OBJECT_NAME TEXT (a room code: type RoomCodeInput 1437)");
    return TypeCommand{words[1], words[2]};
  }
  if (name == "frames") {
    ExpectWords(words, 2, 2, line, "frames N");
    return FramesCommand{ParseCount(words[1], line, "frames")};
  }
  if (name == "seconds") {
    ExpectWords(words, 2, 2, line, "seconds S");
    return SecondsCommand{ParseDuration(words[1], line, "seconds")};
  }
  if (name == "input") return ParseInput(words, line);
  if (name == "until") return ParseUntil(words, source, line);
  if (name == "expect") {
    const char* usage = "expect PATH VALUE | expect PATH COMPARISON VALUE | expect PATH present|absent (e.g. expect pieces.0.square >= 21)";
    if (words.size() < 3) throw ScriptError(line, std::string("usage: ") + usage);
    // A comparison word followed by a value, or `present`/`absent` alone; otherwise the
    // rest of the line is the value an equality wants.
    std::optional<Comparison> comparison = ParseComparison(words[2]);
    // `expect x present` asks whether the field is there, but in `expect x present day` the words
    // after the path are a text to equal. A comparison that takes a value goes in here even
    // without one, so that `expect x >=` gets the "needs a value" error.
    if (comparison && (TakesValue(*comparison) || words.size() == 3)) {
      return ExpectCommand{words[1], ComparedValue(words, source, *comparison, 3, false, line, usage), *comparison};
    }
    return ExpectCommand{words[1], RawRest(source, 2), Comparison::Equal};
  }
  if (name == "dump") {
    ExpectWords(words, 1, 2, line, "dump [PATH]");
    return DumpCommand{words.size() == 2 ? words[1] : ""};
  }
  if (name == "setting") return ParseSetting(words, line);
  // Each of these gives nothing for a command that is not its own, so the next one is tried; an
  // unknown name is certain only after the last.
  if (auto power = ParsePowerupCommand(words, line)) return *power;
  if (auto shop = ParseShopCommand(words, line)) return *shop;
  if (auto login = ParseLoginCommand(words, line)) return *login;
  // This list is written by hand, so a new command has to be added to it as well.
  throw ScriptError(line, "unknown command '" + name +
                              "' (start, phone, server, match, dice, random, tap, type, frames, seconds, input, until, expect, dump, "
                              "setting, select, target, cancel, buy-reroll, loadout, take, untake, chest, shop, buy, "
                              "purchase, free-rewards, watch, ad, ads, menu-settings, switch, login, logout, clock)");
}

}  // namespace

// Splits at blanks, with quotes holding a text together. Quotes may open in the middle of a word,
// so a" b"c is the one word a bc, and "" gives an empty word that still counts.
std::vector<std::string> SplitWords(const std::string& line, int lineNumber) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A '#' starts a comment only where a word would begin; inside a word it is an ordinary
    // character.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i])))) {
      char c = line[i++];
      if (c == '"') {
        quoted = !quoted;
      } else if (quoted && c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
        word += line[i++];
      } else {
        word += c;
      }
    }
    // The loop ran to the end of the line looking for the closing quote, so any comment there was
    // swallowed as well.
    if (quoted) throw ScriptError(lineNumber, "a \"quoted\" text is not closed");
    words.push_back(std::move(word));
  }
  return words;
}

Script ParseScript(const std::string& text) {
  Script script;
  std::istringstream in(text);
  std::string source;
  int number = 0;
  while (std::getline(in, source)) {
    // Counts blank and comment lines too, so error messages agree with the numbers an editor
    // shows.
    ++number;
    // getline leaves the \r of Windows line endings, which would otherwise stay in the source that
    // is traced and cut up again.
    if (!source.empty() && source.back() == '\r') source.pop_back();
    std::vector<std::string> words = SplitWords(source, number);
    if (words.empty()) continue;
    // The source is copied along with the command because the runner prints it in the trace.
    script.lines.push_back({number, source, ParseCommand(words, source, number)});
  }
  // Has to follow the loop, as it looks at the script as a whole. A mistake inside a single line
  // is therefore reported ahead of one in the order of lines.
  CheckPhoneOrder(script);
  return script;
}

}  // namespace coil::scenario
