/*
 * Translates the words of a power-up line into a TapCommand naming the scene object to press;
 * nothing is tapped here. An unknown first word gives an empty result, whereas a known command
 * with bad arguments throws ScriptError with the line number.
 */
#include "app/scenario/powerup_commands.h"

#include <algorithm>
#include <cctype>

namespace coil::scenario {

namespace {
struct Button {
  const char* word;
  const char* object;
};
// Several words may share an object: "catapult" and "boost" both tap PowerCatapult.
constexpr Button PANEL[] = {{"shield", "PowerShield"}, {"magnet", "PowerMagnet"}, {"catapult", "PowerCatapult"},
                            {"boost", "PowerCatapult"}, {"swap", "PowerSwap"},     {"freeze", "PowerFreeze"},
                            {"reroll", "PowerReroll"}};

// The count includes the command word itself, so "select shield" is 2.
void Expect(const std::vector<std::string>& words, std::size_t count, int line, const char* usage) {
  if (words.size() != count) throw ScriptError(line, std::string("usage: ") + usage);
}
}  // namespace

// `words` must not be empty, as the first one is read unchecked.
std::optional<Command> ParsePowerupCommand(const std::vector<std::string>& words, int line) {
  const std::string& name = words[0];
  if (name == "select") {
    Expect(words, 2, line, "select shield|magnet|catapult|swap|freeze|reroll");
    std::string power = words[1];
    // Taking unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(power.begin(), power.end(), power.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Button& button : PANEL) {
      if (power == button.word) return TapCommand{button.object};
    }
    throw ScriptError(line, "select: unknown power-up '" + words[1] +
                                "' (shield, magnet, catapult, swap, freeze, reroll)");
  }
  if (name == "target") {
    Expect(words, 2, line, "target SEAT (1..3: the seat's avatar)");
    const std::string& seat = words[1];
    // The length is tested first, which rejects "12" and keeps seat[0] from being read on an empty
    // word.
    if (seat.size() != 1 || seat[0] < '1' || seat[0] > '3') {
      throw ScriptError(line, "target: seat '" + seat + "' is not 1, 2 or 3 (seat 0 is the player's own)");
    }
    return TapCommand{"Avatar_" + seat};
  }
  if (name == "cancel") {
    Expect(words, 1, line, "cancel");
    return TapCommand{"PowerCancel"};
  }
  if (name == "buy-reroll") {
    Expect(words, 1, line, "buy-reroll");
    return TapCommand{"Reroll_0"};
  }
  return std::nullopt;
}

}  // namespace coil::scenario
