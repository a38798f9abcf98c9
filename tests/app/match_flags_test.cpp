/*
 * Checks how match flags on a command line become match options, and how those options then act on
 * the phone's saved currency. ParseLine runs a fresh command for each line and hands back the
 * flags with the error text, so most tests compare one or the other. The value parsers for boards,
 * names and power-ups are also called directly. The last two tests need an App, because starting
 * wealth and the stake check work on its currency.
 */
#include "app/match_flags.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "engine/app/app.h"
#include "match/currency.h"

namespace coil {
namespace {

// Parses a command line the way a program's main does; the error text on failure.
struct Parsed {
  MatchFlags flags;
  // Empty when the line was accepted; tests look at this before trusting the flags.
  std::string error;
};
Parsed ParseLine(std::vector<std::string> args) {
  Parsed parsed;
  CLI::App command("test");
  // The flags are registered against parsed.flags, so parsed has to outlive the parse below.
  AddMatchFlags(command, parsed.flags);
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  try {
    command.parse(args);
  } catch (const CLI::ParseError& error) {
    parsed.error = error.what();
  }
  return parsed;
}

TEST(MatchFlags, NoFlagsGiveTheMenusDefaults) {
  Parsed parsed = ParseLine({});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.flags.options.players, 4);
  EXPECT_EQ(parsed.flags.options.board, Boards::Classic);
  EXPECT_FALSE(parsed.flags.options.botMatch);
  EXPECT_EQ(parsed.flags.options.bet, 0);
  EXPECT_FALSE(parsed.flags.options.playerAuto);
  EXPECT_TRUE(parsed.flags.options.botNames.empty());
  EXPECT_EQ(parsed.flags.seed, 1u);
}

TEST(MatchFlags, EveryFlagFillsTheMatch) {
  Parsed parsed = ParseLine({"--players", "3", "--board", "Rattlesnake", "--bot", "--bet", "500", "--bot-names",
                             "Ann,Bob", "--auto", "--powerups", "shield,boost,magnet", "--seed", "77"});
  ASSERT_EQ(parsed.error, "");
  const MatchOptions& options = parsed.flags.options;
  EXPECT_EQ(options.players, 3);
  EXPECT_EQ(options.board, Boards::Rattlesnake);
  EXPECT_TRUE(options.botMatch);
  EXPECT_EQ(options.bet, 500);
  EXPECT_EQ(options.botNames, (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(options.playerAuto);
  // The ids keep the order typed and are not sorted: shield is 1, boost 3 and magnet 2.
  EXPECT_EQ(options.powerups, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(parsed.flags.seed, 77u);
}

TEST(MatchFlags, BadValuesSayWhatIsAccepted) {
  struct Case {
    std::vector<std::string> args;
    std::string inMessage;
  };
  // The last two cases depend on how flags combine: names need a bot match, and two players leave
  // one bot seat once the human has taken the other. Each case needs at least two arguments, since
  // the failure message prints the first two.
  const Case cases[] = {
      {{"--players", "1"}, "not 2, 3 or 4"},
      {{"--players", "5"}, "not 2, 3 or 4"},
      {{"--players", "four"}, "not 2, 3 or 4"},
      {{"--board", "lava"}, "classic, cobra, rattlesnake, rainforest or 0..3"},
      {{"--board", "4"}, "classic, cobra, rattlesnake, rainforest or 0..3"},
      {{"--bet", "-100"}, "0 or more"},
      {{"--bet", "12x"}, "0 or more"},
      {{"--seed", "-1"}, "seed"},
      {{"--powerups", "shield,laser"}, "laser"},
      {{"--powerups", "shield,shield"}, "twice"},
      {{"--powerups", "shield,magnet,swap,freeze"}, "at most 3"},
      {{"--bot-names", "Ann"}, "add --bot"},
      {{"--players", "2", "--bot", "--bot-names", "Ann,Bob"}, "2 names for 1 bot seats"},
  };
  for (const Case& c : cases) {
    Parsed parsed = ParseLine(c.args);
    EXPECT_NE(parsed.error.find(c.inMessage), std::string::npos)
        << "args " << c.args[0] << " " << c.args[1] << " gave: '" << parsed.error << "'";
  }
}

TEST(MatchFlags, BoardsByNameOrNumber) {
  const std::pair<const char*, Boards> cases[] = {
      {"classic", Boards::Classic}, {"COBRA", Boards::Cobra},  {"rattlesnake", Boards::Rattlesnake},
      {"Rainforest", Boards::Rainforest}, {"0", Boards::Classic}, {"3", Boards::Rainforest},
  };
  for (auto [text, board] : cases) EXPECT_EQ(ParseBoard(text), board) << text;
}

TEST(MatchFlags, EmptyBotNameEntriesKeepTheirPlace) {
  EXPECT_EQ(ParseNameList("Ann,,Cid"), (std::vector<std::string>{"Ann", "", "Cid"}));
}

TEST(MatchFlags, PowerupsByIdAndName) {
  EXPECT_EQ(ParsePowerups("4,freeze"), (std::vector<int>{4, 5}));
  // Id 3 answers to this name as well as to boost.
  EXPECT_EQ(ParsePowerups("catapult"), (std::vector<int>{3}));
  EXPECT_TRUE(ParsePowerups("").empty());
  // Ids run from 1 to 5, so 0 and 6 are the nearest values outside.
  EXPECT_THROW(ParsePowerups("0"), MatchFlagError);
  EXPECT_THROW(ParsePowerups("6"), MatchFlagError);
}

TEST(MatchFlags, StockAndGemsAreWrittenBeforeTheMatch) {
  Parsed parsed = ParseLine({"--powerups", "shield,swap", "--stock", "3", "--gems", "12"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.flags.stock, 3);
  EXPECT_EQ(parsed.flags.gems, 12);
  App app;
  // A count that differs from the stock of 3 shows whether a power-up outside the loadout gets
  // overwritten.
  Currency(app).SetCurrency(Currency::TOTAL_MAGNETS, 7);
  ApplyStartingWealth(app, parsed.flags);
  Currency currency(app);
  EXPECT_EQ(currency.TotalShields(), 3);
  EXPECT_EQ(currency.TotalSwappings(), 3);
  EXPECT_EQ(currency.TotalMagnets(), 7) << "not in the loadout, left alone";
  EXPECT_EQ(currency.TotalGems(), 12);

  // Without --stock each loadout power-up has at least the one the menu would require.
  MatchFlags defaults;
  // Magnets already stand at 7 and must not drop to 1, while freezes start at none and must rise
  // to 1. Gems were not asked for here, so the earlier 12 stay.
  defaults.options.powerups = {2, 5};
  ApplyStartingWealth(app, defaults);
  EXPECT_EQ(currency.TotalMagnets(), 7);
  EXPECT_EQ(currency.TotalFreezes(), 1);
  EXPECT_EQ(currency.TotalGems(), 12);

  EXPECT_NE(ParseLine({"--gems", "-2"}).error.find("0 or more"), std::string::npos);
  EXPECT_NE(ParseLine({"--stock", "lots"}).error.find("0 or more"), std::string::npos);
}

TEST(MatchFlags, AStakeThePhoneCannotPayIsRefusedWithWhatItNeeds) {
  App app;
  MatchOptions options;
  options.bet = 100;
  try {
    CheckStakeAffordable(app, options);
    // Reached only if nothing was thrown; without it an accepted stake would pass unnoticed.
    ADD_FAILURE() << "a stake of 100 with no coins was accepted";
  } catch (const MatchFlagError& error) {
    EXPECT_NE(std::string(error.what()).find("needs 100 coins and the profile has 0"), std::string::npos) << error.what();
  }
  Currency(app).SetCurrency(Currency::TOTAL_COINS, 100);
  EXPECT_NO_THROW(CheckStakeAffordable(app, options)) << "exactly the stake is enough";
  // With no bet, an empty purse must be accepted too.
  options.bet = 0;
  Currency(app).SetCurrency(Currency::TOTAL_COINS, 0);
  EXPECT_NO_THROW(CheckStakeAffordable(app, options));
}

}  // namespace
}  // namespace coil
