/*
 * Turns one split script line about the menu's economy into a command, or throws a ScriptError
 * that carries the line number. Nothing is tapped here: most words become a TapCommand naming a
 * button object, while `purchase`, `ad watch` and `ads` become a ServiceCommand. The word count is
 * checked before an argument is read, and arguments are checked during parsing, so a bad slot or
 * name is reported without running a command.
 */
#include "app/scenario/shop_commands.h"

#include <algorithm>
#include <cctype>

#include "app/match_flags.h"

namespace coil::scenario {

namespace {
// `count` includes the command word itself, so a command with one argument passes 2. Later reads
// of words[1] and words[2] rely on this check.
void Expect(const std::vector<std::string>& words, std::size_t count, int line, const char* usage) {
  if (words.size() != count) throw ScriptError(line, std::string("usage: ") + usage);
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for most negative values,
  // which a plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The power-up's loadout id, or 0.
int PowerupId(const std::string& word) {
  try {
    std::vector<int> ids = ParsePowerups(word);
    // A word that parses to several ids, or to none, counts as unknown, just like one that throws.
    return ids.size() == 1 ? ids.front() : 0;
  } catch (const MatchFlagError&) {
    return 0;
  }
}

// Indexed by loadout id; the empty entry fills 0, which PowerupId returns for no match. Id 3 gives
// the object ShopBuy_boost.
constexpr const char* SHOP_WORDS[] = {"", "shield", "magnet", "boost", "swap", "freeze"};
constexpr const char* PACKS[] = {"coins100", "coins500", "coins2000", "gems20", "gems120", "gems200"};

int Number(const std::string& word, int low, int high, int line, const std::string& what) {
  // A single character is required, so `02` and `+1` fail; the bounds must themselves be single
  // digits.
  if (word.size() == 1 && word[0] >= '0' + low && word[0] <= '0' + high) return word[0] - '0';
  throw ScriptError(line, what + " '" + word + "' is not " + std::to_string(low) + ".." + std::to_string(high));
}
}  // namespace

// Needs at least one word, as words[0] is read at once.
std::optional<Command> ParseShopCommand(const std::vector<std::string>& words, int line) {
  const std::string& name = words[0];
  if (name == "loadout" || name == "chest" || name == "shop" || name == "free-rewards" || name == "menu-settings") {
    Expect(words, 1, line, name.c_str());
    if (name == "loadout") return TapCommand{"LoadoutButton"};
    if (name == "chest") return TapCommand{"ChestButton"};
    if (name == "shop") return TapCommand{"ShopButton"};
    if (name == "free-rewards") return TapCommand{"FreeRewardsButton"};
    return TapCommand{"MenuSettingsButton"};
  }
  if (name == "take") {
    Expect(words, 2, line, "take shield|magnet|catapult|swap|freeze");
    int id = PowerupId(words[1]);
    if (id == 0) throw ScriptError(line, "take: unknown power-up '" + words[1] + "' (shield, magnet, catapult, swap, freeze)");
    return TapCommand{"LoadoutKind_" + std::to_string(id)};
  }
  if (name == "untake") {
    Expect(words, 2, line, "untake SLOT (0..2)");
    return TapCommand{"LoadoutSlot_" + std::to_string(Number(words[1], 0, 2, line, "untake: slot"))};
  }
  if (name == "buy") {
    Expect(words, 2, line, "buy shield|magnet|catapult|swap|freeze|coins|gems|coins100|...|gems200");
    std::string what = Lower(words[1]);
    if (what == "coins") return TapCommand{"ShopCoinsButton"};
    if (what == "gems") return TapCommand{"ShopGemsButton"};
    for (const char* pack : PACKS) {
      if (what == pack) return TapCommand{std::string("StorePack_") + pack};
    }
    if (int id = PowerupId(what)) return TapCommand{std::string("ShopBuy_") + SHOP_WORDS[id]};
    throw ScriptError(line, "buy: unknown item '" + words[1] +
                                "' (a power-up, coins, gems, coins100, coins500, coins2000, gems20, gems120, gems200)");
  }
  if (name == "purchase") {
    Expect(words, 2, line, "purchase buy|cancel|fail");
    const std::string& answer = words[1];
    int value = answer == "buy" ? 0 : answer == "cancel" ? 1 : answer == "fail" ? 2 : -1;
    if (value < 0) throw ScriptError(line, "purchase: '" + answer + "' is not buy, cancel or fail");
    return ServiceCommand{ServiceCommand::Kind::PurchaseOutcome, value};
  }
  if (name == "watch") {
    Expect(words, 2, line, "watch SLOT (1..5)");
    return TapCommand{"AdSlot_" + std::to_string(Number(words[1], 1, 5, line, "watch: slot"))};
  }
  if (name == "ad") {
    Expect(words, 2, line, "ad watch|close");
    if (words[1] == "close") return TapCommand{"HouseAdClose"};
    if (words[1] == "watch") return ServiceCommand{ServiceCommand::Kind::WatchAd, 0};
    throw ScriptError(line, "ad: '" + words[1] + "' is not watch or close");
  }
  if (name == "ads") {
    Expect(words, 3, line, "ads fail N|always|never");
    if (words[1] != "fail") throw ScriptError(line, "usage: ads fail N|always|never");
    const std::string& count = words[2];
    if (count == "always") return ServiceCommand{ServiceCommand::Kind::FailAdLoads, -1};
    if (count == "never") return ServiceCommand{ServiceCommand::Kind::FailAdLoads, 0};
    try {
      std::size_t used = 0;
      int n = std::stoi(count, &used);
      // stoi stops at the first character it can't use, so `3x` leaves `used` at 1 of 2 characters
      // and is refused. Negative numbers are refused too, which keeps -1 for `always`. Text
      // without a number, or one too large for int, throws and ends in the same error below.
      if (used == count.size() && n >= 0) return ServiceCommand{ServiceCommand::Kind::FailAdLoads, n};
    } catch (const std::exception&) {
    }
    throw ScriptError(line, "ads fail: '" + count + "' is not a count, always or never");
  }
  if (name == "switch") {
    Expect(words, 2, line, "switch sound|vibration");
    if (words[1] == "sound") return TapCommand{"MenuSoundToggle"};
    if (words[1] == "vibration") return TapCommand{"MenuVibrateToggle"};
    throw ScriptError(line, "switch: '" + words[1] + "' is not sound or vibration");
  }
  // The word is not a shop command, so the caller can try others; a known word with bad arguments
  // has already thrown.
  return std::nullopt;
}

}  // namespace coil::scenario
