/*
 * Feeds short scripts to ParseScript and checks the typed command that each line becomes, or the
 * message of the error when a line is refused. A test parses a text, picks a line by its place in
 * script.lines and takes the command out with std::get, which throws and so fails the test if the
 * line became another kind. Refusals go through ErrorOf, which turns the thrown ScriptError into
 * plain text to compare. No match is launched here, so a command's effect on the game is not
 * covered.
 */
#include "app/scenario/scenario_script.h"

#include <gtest/gtest.h>

namespace coil::scenario {
namespace {

// The error a one-line script gives, or "" when it parses.
std::string ErrorOf(const std::string& text) {
  try {
    ParseScript(text);
  } catch (const ScriptError& error) {
    // The line number goes in front, so a case also pins which line is blamed: "frames 1\nteleport
    // 5\n" gives "2: unknown command 'teleport'".
    return std::to_string(error.line()) + ": " + error.message();
  }
  return "";
}

TEST(ScenarioScript, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
  // Numbers count source lines: the comment is 1, the blank is 2, so match is 3 and frames is 4.
  // The last line ends in \r\n, and the \r must not stick to the 3 or it would stop being a whole
  // number.
  Script script = ParseScript("# a match\n\n  match players=2 # two\nframes 3\r\n");
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(script.lines[0].number, 3);
  EXPECT_EQ(script.lines[1].number, 4);
  EXPECT_EQ(std::get<FramesCommand>(script.lines[1].command).count, 3);
}

TEST(ScenarioScript, MatchTakesTheMenusChoices) {
  // The names in bots= are accepted only because bot=true is on the same line; without it the
  // parser refuses them, as a case in the table of bad lines shows.
  Script script = ParseScript("match players=3 board=cobra bot=true bet=500 auto=false bots=Ann,Bob seed=7\n");
  const auto& match = std::get<MatchCommand>(script.lines[0].command);
  EXPECT_EQ(match.flags.options.players, 3);
  EXPECT_EQ(match.flags.options.board, Boards::Cobra);
  EXPECT_TRUE(match.flags.options.botMatch);
  EXPECT_EQ(match.flags.options.bet, 500);
  EXPECT_FALSE(match.flags.options.playerAuto);
  EXPECT_EQ(match.flags.options.botNames, (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_EQ(match.flags.seed, 7u);
  // Checked beside the value, because the number 7 alone does not tell whether the script set it.
  EXPECT_TRUE(match.seedGiven);
}

TEST(ScenarioScript, DiceArePipsAndBecomeFaceIndexes) {
  Script script = ParseScript("dice 6 3 1\n");
  // Each pip count loses one, so 6 3 1 becomes 5, 2, 0 and the allowed pips 1..6 cover the indexes
  // 0..5.
  EXPECT_EQ(std::get<DiceCommand>(script.lines[0].command).faceIndexes, (std::vector<int>{5, 2, 0}));
}

TEST(ScenarioScript, UntilKindsAndTheirBound) {
  Script script = ParseScript(
      "until turn 2\nuntil gameover within=30\nuntil scene MainMenu\nuntil moving-stopped\nuntil log \"stuck in "
      "loop\"\n");
  const auto& turn = std::get<UntilCommand>(script.lines[0].command);
  EXPECT_EQ(turn.kind, UntilCommand::Kind::Turn);
  EXPECT_EQ(turn.player, 2);
  // This line has no within=, so the bound falls back to the default; the next line shows that a
  // given one replaces it.
  EXPECT_EQ(turn.within, DEFAULT_UNTIL_SECONDS);
  EXPECT_EQ(std::get<UntilCommand>(script.lines[1].command).within, 30);
  EXPECT_EQ(std::get<UntilCommand>(script.lines[2].command).text, "MainMenu");
  EXPECT_EQ(std::get<UntilCommand>(script.lines[3].command).kind, UntilCommand::Kind::MovingStopped);
  // The quotes only hold the three words together here and are not part of the stored text.
  EXPECT_EQ(std::get<UntilCommand>(script.lines[4].command).text, "stuck in loop");
}

TEST(ScenarioScript, ExpectKeepsTheRestOfTheLineAsTheValue) {
  Script script = ParseScript(
      "expect results.rows.0.name Player_2 the great\nexpect activePlayers [0, 1]  # all\n"
      "expect setup.BotNames [\"Ann\", \"#1\"]\n");
  const auto& expect = std::get<ExpectCommand>(script.lines[0].command);
  EXPECT_EQ(expect.path, "results.rows.0.name");
  // The value is the rest of the line, not one word, so its spaces survive without quotes.
  EXPECT_EQ(expect.value, "Player_2 the great");
  // The trailing comment goes, together with the spaces in front of it.
  EXPECT_EQ(std::get<ExpectCommand>(script.lines[1].command).value, "[0, 1]");
  // A # inside quotes does not start a comment, and the quotes stay in the value, which is kept as
  // it was written.
  EXPECT_EQ(std::get<ExpectCommand>(script.lines[2].command).value, "[\"Ann\", \"#1\"]");
}

TEST(ScenarioScript, ExpectAndUntilTakeAComparisonOnAnyPath) {
  Script script = ParseScript(
      "expect pieces.0.square >= 21\nexpect hazards.puddlePos contains 11\nexpect setting.Vibrate absent\n"
      "expect activePlayers != [0, 1]  # not two\nexpect seats.0.name You\n"
      "until hazards.startRattle == true within=30\nuntil object.RowSnake.position present\n"
      "until results.rows.0.name == \"Ann Lee\"\n");
  // What one expect line must parse to. With absent the value stays empty, and a line that names
  // no comparison, such as "seats.0.name You", means Equal.
  struct Want {
    std::string path, value;
    Comparison comparison;
  };
  const Want expects[] = {{"pieces.0.square", "21", Comparison::GreaterOrEqual},
                          {"hazards.puddlePos", "11", Comparison::Contains},
                          {"setting.Vibrate", "", Comparison::Absent},
                          {"activePlayers", "[0, 1]", Comparison::NotEqual},
                          {"seats.0.name", "You", Comparison::Equal}};
  // The table follows the order of the script's first five lines, so one index serves both; the
  // until lines come after them at 5, 6 and 7. Adding an expect line moves those three numbers.
  for (std::size_t i = 0; i < std::size(expects); ++i) {
    const auto& expect = std::get<ExpectCommand>(script.lines[i].command);
    EXPECT_EQ(expect.path, expects[i].path);
    EXPECT_EQ(expect.value, expects[i].value);
    EXPECT_EQ(expect.comparison, expects[i].comparison);
  }
  const auto& rattle = std::get<UntilCommand>(script.lines[5].command);
  // A path in place of a known word such as turn or scene makes the until a Field wait, with the
  // same comparisons as expect.
  EXPECT_EQ(rattle.kind, UntilCommand::Kind::Field);
  EXPECT_EQ(rattle.path, "hazards.startRattle");
  EXPECT_EQ(rattle.text, "true");
  EXPECT_EQ(rattle.within, 30);
  EXPECT_EQ(std::get<UntilCommand>(script.lines[6].command).comparison, Comparison::Present);
  // A compared value keeps its quotes, unlike the text of an until log line, which loses them.
  EXPECT_EQ(std::get<UntilCommand>(script.lines[7].command).text, "\"Ann Lee\"");
}

TEST(ScenarioScript, QuotedWordsKeepSpacesAndEscapes) {
  // A quoted piece joins the letters it touches, so x"a\"b" is the single word xa"b, and the #
  // after a space ends the line.
  EXPECT_EQ(SplitWords(R"(tap "Go Home" x"a\"b" # c)", 1), (std::vector<std::string>{"tap", "Go Home", "xa\"b"}));
  // A # in the middle of a word is an ordinary character: 0.3#not stays whole and the words after
  // it are kept.
  EXPECT_EQ(SplitWords("random bot_wait 0.3#not a comment", 1),
            (std::vector<std::string>{"random", "bot_wait", "0.3#not", "a", "comment"}));
}

TEST(ScenarioScript, SettingsAreIntegersOrTexts) {
  Script script = ParseScript("setting TotalCoins 5000\nsetting player_name Ann\n");
  const auto& coins = std::get<SettingCommand>(script.lines[0].command);
  EXPECT_TRUE(coins.isInteger);
  EXPECT_EQ(coins.integer, 5000);
  EXPECT_FALSE(std::get<SettingCommand>(script.lines[1].command).isInteger);
}

TEST(ScenarioScript, ATapGoesToAButtonByNameOrToThePlaceOfAnObject) {
  Script script = ParseScript("tap HomeButton\ntap at Dice_0\n");
  const auto& byName = std::get<TapCommand>(script.lines[0].command);
  EXPECT_EQ(byName.object, "HomeButton");
  EXPECT_FALSE(byName.atPlace);
  const auto& atPlace = std::get<TapCommand>(script.lines[1].command);
  EXPECT_EQ(atPlace.object, "Dice_0");
  EXPECT_TRUE(atPlace.atPlace);
}

TEST(ScenarioScript, PowerupCommandsAreTheTapsOfThePanel) {
  Script script = ParseScript("select Magnet\nselect boost\ntarget 2\ncancel\nbuy-reroll\nmatch stock=2 gems=9\n");
  // The panel commands have no type of their own: each parses to a TapCommand, and std::get would
  // throw if one did not.
  auto tapped = [&](std::size_t i) { return std::get<TapCommand>(script.lines[i].command).object; };
  // Written as "Magnet" in the script, while the error text below lists it in small letters: case
  // does not matter here.
  EXPECT_EQ(tapped(0), "PowerMagnet");
  // The word boost is taken for the catapult, although the message for an unknown power-up does
  // not list it.
  EXPECT_EQ(tapped(1), "PowerCatapult");
  EXPECT_EQ(tapped(2), "Avatar_2");
  EXPECT_EQ(tapped(3), "PowerCancel");
  EXPECT_EQ(tapped(4), "Reroll_0");
  const auto& match = std::get<MatchCommand>(script.lines[5].command);
  EXPECT_EQ(match.flags.stock, 2);
  EXPECT_EQ(match.flags.gems, 9);

  EXPECT_EQ(ErrorOf("select laser\n"),
            "1: select: unknown power-up 'laser' (shield, magnet, catapult, swap, freeze, reroll)");
  EXPECT_EQ(ErrorOf("target 0\n"), "1: target: seat '0' is not 1, 2 or 3 (seat 0 is the player's own)");
  EXPECT_EQ(ErrorOf("cancel now\n"), "1: usage: cancel");
}

TEST(ScenarioScript, BadLinesNameTheLineAndWhatToFix) {
  struct Case {
    const char* script;
    // Only the start of the message, so a long usage text can be cut short here, as in "1: usage:
    // until".
    const char* error;
  };
  const Case cases[] = {
      {"frames 1\nteleport 5\n", "2: unknown command 'teleport'"},
      {"dice 7\n", "1: dice: '7' is not a number of pips 1..6"},
      {"dice 0\n", "1: dice: '0' is not a number of pips 1..6"},
      {"dice\n", "1: usage: dice PIPS"},
      {"frames -1\n", "1: frames: '-1' is not a whole number"},
      {"frames ten\n", "1: frames: 'ten' is not a whole number"},
      {"seconds 1e9\n", "1: seconds: '1e9' is not a number of seconds"},
      {"match players=5\n", "1: players: '5' is not 2, 3 or 4"},
      {"match colour=red\n", "1: match: unknown option 'colour'"},
      {"match players\n", "1: 'players' is not key=value"},
      {"match bet=1 bet=2\n", "1: 'bet' is given twice"},
      {"match bots=Ann\n", "1: bot names are only for a bot match"},
      {"match bot=maybe\n", "1: bot: 'maybe' is not true or false"},
      {"until turn 4\n", "1: until turn: player index 4 is not 0..3"},
      {"until sunrise\n", "1: until: 'sunrise' is not turn"},
      {"until gameover within=-3\n", "1: within: '-3' is not a number of seconds"},
      {"until turn\n", "1: usage: until"},
      {"random dice\n", "1: usage: random PURPOSE VALUE"},
      {"random bot_wait soon\n", "1: random: 'soon' is not a number"},
      {"expect whosTurn\n", "1: usage: expect PATH VALUE"},
      {"expect whosTurn >=\n", "1: >= needs a value"},
      {"until whosTurn absent 3\n", "1: absent takes no value"},
      {"until whosTurn <\n", "1: < needs a value"},
      {"tap\n", "1: usage: tap OBJECT_NAME"},
      {"tap \"Go Home\n", "1: a \"quoted\" text is not closed"},
      {"tap on Dice_0\n", "1: usage: tap OBJECT_NAME, or tap at OBJECT_NAME"},
      {"input sleep\n", "1: input: 'sleep' is not pause, resume or quit"},
      {"start seed=x\n", "1: seed: 'x' is not a whole number"},
  };
  for (const Case& c : cases) {
    std::string error = ErrorOf(c.script);
    // rfind with position 0 can match only at the very start, so it returns 0 exactly when the
    // error begins with the expected text. A script that parses gives an empty error, which fails
    // here too.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " gave '" << error << "'";
  }
}

}  // namespace
}  // namespace coil::scenario
