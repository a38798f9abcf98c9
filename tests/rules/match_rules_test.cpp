/*
 * Drives the match rules as a pure step function: StartOfMatch builds a state from a setup, a row
 * may adjust it, and each event goes through Apply, whose returned state feeds the next event. The
 * first test is a table of whole event sequences, refusals included. The later ones look at what a
 * single step reports beside the state: whom the turn passed to, whether an attack starts, and
 * which pieces a cobra struck. Tables speak squares 1 to 100, while the state holds waypoints 0 to
 * 99, so the helpers convert on the way in and the checks on the way out.
 */
#include "rules/match_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace coil::test {

namespace {

MatchSetup Board(BoardKind board, int players = 2, int layout = 0) {
  MatchSetup setup;
  setup.players = players;
  setup.board = board;
  setup.layout = layout;
  return setup;
}

// Squares are 1-based in the table; the state speaks waypoints.
void Put(MatchState& s, std::vector<int> squares) {
  // Seats beyond the list keep the square they started on. The list must not be longer than the
  // setup's player count, because it indexes the pieces directly.
  for (std::size_t p = 0; p < squares.size(); ++p) s.pieces[p].at = squares[p] - 1;
}

// Takes pips 1 to 6 and stores the face 0 to 5, so Roll(0, 3) carries face 2. The row for a bad
// face builds RollEvent{0, 6} itself, because 6 here would become the valid face 5.
RollEvent Roll(int player, int pips) { return {player, pips - 1}; }
MoveEvent Move(int player) { return {player}; }
PowerEvent Power(PowerChange change, int player, int target = -1) { return {change, player, target}; }

// One scenario: the setup makes the state, given adjusts it, the events run in order, and the
// remaining fields describe the state at the end. The defaults let a row leave out ranking,
// gameOver, also and refused when it has nothing to say about them.
struct Row {
  const char* name;
  MatchSetup setup;
  // Writes straight into the state without going through Apply, so a row has to set all the fields
  // that belong together, such as a finished flag and the matching ranking entry.
  std::function<void(MatchState&)> given;
  std::vector<MatchEvent> events;
  // Only as many players as are listed here get checked, so a list shorter than the player count
  // leaves the others unchecked.
  std::vector<int> squares;  // after the events, by player
  int whosTurn;
  std::vector<int> ranking = {};
  bool gameOver = false;
  std::function<void(const MatchState&)> also = nullptr;
  // Matched as a part of the reason, not the whole text. With a refusal expected, the other
  // columns describe the state just before that last event.
  const char* refused = nullptr;  // the last event is refused with this in its reason
};

}  // namespace

TEST(MatchRules, EventsTakeTheMatchFromStateToState) {
  const MatchSetup classic2 = Board(BoardKind::Classic);
  const MatchSetup classic4 = Board(BoardKind::Classic, 4);
  MatchSetup cobra = Board(BoardKind::Cobra, 2);
  // The cobra squares come from the setup, not from a layout table. The rows rely on 47: a piece
  // on 44 that rolls 3 lands on it and goes back to square 1.
  cobra.cobras = {47, 66};
  MatchSetup rainforest = Board(BoardKind::Rainforest);
  // A four from 8 would end on puddle 12, so the piece stops on 9, the last square before the
  // puddles.
  rainforest.puddles = {10, 11, 12};
  MatchSetup bots3 = Board(BoardKind::Classic, 3);
  // With no human in the match, it runs on until one player is left, whereas in the offline
  // classic4 row the finish of player 0 ends it at once.
  bots3.botMatch = true;
  const auto none = [](MatchState&) {};

  const Row rows[] = {
      // Turns, rolls and moves.
      {"a roll and its move pass the turn", classic2, none, {Roll(0, 3), Move(0)}, {4, 1}, 1},
      {"the turn wraps to the first player", classic4, none,
       {Roll(0, 1), Move(0), Roll(1, 1), Move(1), Roll(2, 1), Move(2), Roll(3, 3), Move(3)}, {2, 2, 2, 4}, 0},
      {"a ladder's foot climbs: 5 to 15", classic2, [](MatchState& s) { Put(s, {2, 1}); }, {Roll(0, 3), Move(0)},
       {15, 1}, 1},
      {"a snake's head slides: 18 to 2", classic2, [](MatchState& s) { Put(s, {14, 1}); }, {Roll(0, 4), Move(0)},
       {2, 1}, 1},
      {"a count past the end does not move", classic2, [](MatchState& s) { Put(s, {95, 1}); },
       {Roll(0, 6), Move(0)}, {95, 1}, 1},
      {"a move of no steps does not slide from where it stands", classic2,
       [](MatchState& s) {
         // Square 18 is a snake's head leading to 2. The frozen piece gets zero steps from its
         // three, so it must stay on 18; sliding belongs to arriving on a head, not to standing on
         // one.
         Put(s, {18, 1});
         s.pieces[0].frozen = s.freeze = true;
       },
       {Roll(0, 3), Move(0)}, {18, 1}, 1},
      {"the rainforest's puddle stops a move before it", rainforest, [](MatchState& s) { Put(s, {8, 1}); },
       {Roll(0, 4), Move(0)}, {9, 1}, 1},
      {"snakes can be switched off", [] { MatchSetup s = Board(BoardKind::Classic); s.snakesDisabled = true; return s; }(),
       [](MatchState& s) { Put(s, {14, 1}); }, {Roll(0, 4), Move(0)}, {18, 1}, 1},

      // Finishing, ranking and the end of the match.
      {"offline the human's finish ends the match and ranks the rest", classic4, [](MatchState& s) { Put(s, {96, 50, 50, 50}); },
       {Roll(0, 4), Move(0)}, {100, 50, 50, 50}, 1, {0, 1, 2, 3}, true},
      {"a bot's finish ranks it and the match goes on", classic4, [](MatchState& s) { Put(s, {50, 97, 50, 50}); },
       {Roll(0, 1), Move(0), Roll(1, 3), Move(1)}, {51, 100, 50, 50}, 2, {1}},
      {"finished players are skipped", classic4,
       [](MatchState& s) {
         // Square, finished flag and ranking are set together to give a consistent picture of a
         // player who is done. After player 0 moves, the turn then goes to player 2 and not to 1.
         Put(s, {50, 100, 50, 50});
         s.pieces[1].finished = true;
         s.ranking = {1};
       },
       {Roll(0, 1), Move(0)}, {51, 100, 50, 50}, 2, {1}},
      {"the last but one finish ranks everyone left", bots3,
       [](MatchState& s) {
         // Player 1 is already ranked and player 2 goes from 98 to 100. That leaves only player 0,
         // who is appended without finishing, which gives the ranking 1, 2, 0 and ends the match.
         Put(s, {40, 100, 98});
         s.pieces[1].finished = true;
         s.ranking = {1};
         s.whosTurn = 2;
       },
       {Roll(2, 2), Move(2)}, {40, 100, 100}, 0, {1, 2, 0}, true},

      // Power-ups and their lifetimes.
      {"a catapult doubles the face and ends with the move", classic2, none,
       {Power(PowerChange::CatapultOn, 0), Roll(0, 3), Move(0)}, {7, 1}, 1, {}, false,
       [](const MatchState& s) {
         // The three counts double, 1 + 2 * 3 = 7. Both the match's flag and the piece's own power
         // flag have to be cleared by the move, or the next roll would still be affected.
         EXPECT_FALSE(s.catapult);
         EXPECT_FALSE(s.pieces[0].hasPower);
       }},
      {"a frozen piece stays until it rolls a six", classic2, none,
       {Power(PowerChange::FreezeOn, 0), Power(PowerChange::Frozen, 0, 1), Roll(0, 1), Move(0), Roll(1, 5), Move(1)}, {2, 1}, 0, {}, false,
       [](const MatchState& s) { EXPECT_TRUE(s.pieces[1].frozen); }},
      {"a six releases the freeze without moving", classic2, none,
       {Power(PowerChange::FreezeOn, 0), Power(PowerChange::Frozen, 0, 1), Roll(0, 1), Move(0), Roll(1, 6), Move(1)}, {2, 1}, 0, {}, false,
       [](const MatchState& s) {
         // The six is used up by the release: the piece stays on square 1 and the turn still
         // passes to player 0. The piece's flag and the match's flag go together.
         EXPECT_FALSE(s.pieces[1].frozen);
         EXPECT_FALSE(s.freeze);
       }},
      {"a catapult overrides a freeze", classic2, none,
       {Power(PowerChange::FreezeOn, 1), Power(PowerChange::Frozen, 1, 0), Power(PowerChange::CatapultOn, 0), Roll(0, 3), Move(0)}, {7, 1}, 1, {},
       false, [](const MatchState& s) { EXPECT_TRUE(s.pieces[0].frozen) << "a catapult move keeps the freeze"; }},
      {"a magnet pulls its target back, once", classic2, [](MatchState& s) { Put(s, {1, 30}); },
       {Power(PowerChange::MagnetMark, 0, 1), Power(PowerChange::MagnetOn, 0), Roll(0, 1), Move(0), Roll(1, 5),
        Move(1), Roll(0, 1), Move(0), Roll(1, 2), Move(1)},
       {3, 27}, 0, {}, false,
       [](const MatchState& s) {
         // The five pulls player 1 from 30 back to 25, and the next roll of two walks forward to
         // 27. Had the pull lasted, that second roll would have gone backward too.
         EXPECT_FALSE(s.magnet);
         EXPECT_FALSE(s.pieces[1].magnetPull);
       }},
      {"a dropped magnet mark pulls nobody", classic2, [](MatchState& s) { Put(s, {1, 30}); },
       {Power(PowerChange::MagnetMark, 0, 1), Power(PowerChange::MagnetUnmark, 0, 1), Roll(0, 1), Move(0),
        Roll(1, 5), Move(1)},
       {2, 35}, 0},
      {"a shield stops a snake and is spent", classic2, [](MatchState& s) { Put(s, {14, 1}); },
       {Power(PowerChange::ShieldOn, 0), Roll(0, 4), Move(0)}, {18, 1}, 1, {}, false,
       [](const MatchState& s) { EXPECT_FALSE(s.shield); }},
      {"a shield unused by the move ends with it", classic2, [](MatchState& s) { Put(s, {30, 14}); },
       {Power(PowerChange::ShieldOn, 0), Roll(0, 1), Move(0), Roll(1, 4), Move(1)}, {31, 2}, 0, {}, false,
       [](const MatchState& s) { EXPECT_FALSE(s.shield); }},
      {"a shield does not stop a ladder", classic2, [](MatchState& s) { Put(s, {2, 1}); },
       {Power(PowerChange::ShieldOn, 0), Roll(0, 3), Move(0)}, {15, 1}, 1},
      {"the re-roll power-up gives the human another turn", classic2, none,
       {Power(PowerChange::RerollOn, 0), Roll(0, 2), Move(0)}, {3, 1}, 0, {}, false,
       [](const MatchState& s) { EXPECT_FALSE(s.reroll); }},
      {"a bought re-roll throws the face away", classic2, none, {Roll(0, 2), RerollEvent{0}, Roll(0, 5), Move(0)},
       {6, 1}, 1},
      {"a swap exchanges the squares", classic2, [](MatchState& s) { Put(s, {10, 60}); },
       {Power(PowerChange::SwapOn, 0), Power(PowerChange::Swapped, 0, 1), Power(PowerChange::SwapEnd, 0)}, {60, 10},
       0, {}, false, [](const MatchState& s) { EXPECT_FALSE(s.swap); }},

      // Hazards.
      {"a cobra square sends a piece home", cobra, [](MatchState& s) { Put(s, {44, 1}); }, {Roll(0, 3), Move(0)},
       {1, 1}, 1},
      {"the first attack waits for every piece past square 20", cobra, [](MatchState& s) { Put(s, {21, 10}); },
       {Roll(0, 1), Move(0), Roll(1, 5), Move(1)}, {22, 15}, 0, {}, false,
       [](const MatchState& s) { EXPECT_FALSE(s.attackDue); }},
      {"a cobra strikes the pieces one square from it", cobra, [](MatchState& s) { Put(s, {21, 40}); },
       {Roll(0, 1), Move(0), Roll(1, 5), Move(1), AttackEvent{}, HitEvent{1}}, {22, 1}, 0, {}, false,
       [](const MatchState& s) {
         // The moves end on 22 and 45, both past square 20, so the attacks begin. Square 45 is two
         // behind the cobra on 47 and within its reach, while 22 is near neither cobra. The piece
         // goes home with the HitEvent, and the turn count stands at 0 afterwards.
         EXPECT_TRUE(s.attacksBegun);
         EXPECT_EQ(s.boardTurn, 0);
       }},
      {"attacks come again after ten ends of moves", cobra,
       [](MatchState& s) {
         // With nine ends of moves already counted, this one move makes the tenth and the attack
         // falls due.
         Put(s, {30, 30});
         s.attacksBegun = true;
         s.boardTurn = 9;
       },
       {Roll(0, 1), Move(0)}, {31, 30}, 1, {}, false, [](const MatchState& s) { EXPECT_TRUE(s.attackDue); }},
      {"rattlesnakes send what they touch home", Board(BoardKind::Rattlesnake),
       [](MatchState& s) {
         // Setting attackDue directly spares the row the moves that would lead up to an attack.
         // The sweep is then opened by the AttackEvent, and the HitEvent sends home the piece it
         // names, from 50 to 1.
         Put(s, {40, 50});
         s.attackDue = true;
       },
       {AttackEvent{2, 3}, HitEvent{1}, SweepEndEvent{}, Roll(0, 1), Move(0)}, {41, 1}, 1},

      // Pieces put by hand.
      {"a piece put by hand moves on from its square", classic4, none,
       {PlaceEvent{1, 95}, PlaceEvent{2, 60}, Roll(0, 1), Move(0), Roll(1, 5), Move(1)}, {2, 100, 60, 1}, 2, {1}},

      // Departures.
      {"a departure that leaves one player ends the match", classic2, none, {LeaveEvent{1}, GameOverEvent{}},
       {1, 1}, 0, {0, 1}, true},

      // What the rules refuse.
      {"a roll out of turn", classic2, none, {Roll(1, 3)}, {1, 1}, 0, {}, false, nullptr, "on player 0's turn"},
      {"a face that is no face", classic2, none, {RollEvent{0, 6}}, {1, 1}, 0, {}, false, nullptr, "not 0..5"},
      {"a move with no face read", classic2, none, {Move(0)}, {1, 1}, 0, {}, false, nullptr, "no face read"},
      {"a second roll before the move", classic2, none, {Roll(0, 2), Roll(0, 3)}, {1, 1}, 0, {}, false, nullptr,
       "rolls again"},
      {"an attack that is not due", cobra, none, {AttackEvent{}}, {1, 1}, 0, {}, false, nullptr, "no attack is due"},
      {"a piece touched on its walk rolls again", Board(BoardKind::Rattlesnake),
       [](MatchState& s) {
         // The hit comes after the walk began, so the three is lost and player 0 keeps the turn.
         // The second roll is accepted, and its two leads from square 1 to 3.
         Put(s, {40, 50});
         s.sweeping = true;
       },
       {Roll(0, 3), WalkEvent{0}, HitEvent{0}, SweepEndEvent{}, Roll(0, 2), Move(0)}, {3, 50}, 1},
      {"a hit before the walk walks the face from square 1", Board(BoardKind::Rattlesnake),
       [](MatchState& s) {
         // Here the hit comes before the walk, so the rolled two stays valid and needs no new
         // roll. The walk starts from square 1 and ends on 3, not on 42.
         Put(s, {40, 50});
         s.sweeping = true;
       },
       {Roll(0, 2), HitEvent{0}, SweepEndEvent{}, WalkEvent{0}, Move(0)}, {3, 50}, 1},
      {"a cobra's strike reaches only the piece it struck", cobra,
       [](MatchState& s) {
         // The piece on 48 is one ahead of the cobra on 47, so the strike belongs to player 0. The
         // hit names player 1 on 30 and is refused; player 0 also stays on 48, since an attack by
         // itself moves no piece.
         Put(s, {48, 30});
         s.attackDue = true;
       },
       {AttackEvent{}, HitEvent{1}}, {48, 30}, 0, {}, false, nullptr, "no cobra strike"},
      {"a touch with no sweep", Board(BoardKind::Rattlesnake), none, {HitEvent{1}}, {1, 1}, 0, {}, false, nullptr,
       "no rattlesnake sweep"},
      {"a piece put off the board", classic2, none, {PlaceEvent{1, 101}}, {1, 1}, 0, {}, false, nullptr,
       "not 1..100"},
      {"a roll after the match", classic2, [](MatchState& s) { s.gameOver = true; }, {Roll(0, 3)}, {1, 1}, 0, {},
       true, nullptr, "over"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MatchState state = StartOfMatch(row.setup);
    row.given(state);
    for (std::size_t i = 0; i < row.events.size(); ++i) {
      MatchStep step = Apply(state, row.events[i]);
      bool last = i + 1 == row.events.size();
      // Only the last event may be refused. An earlier refusal would leave the row testing another
      // situation than the one it names, so it falls to the other branch and stops the test.
      if (last && row.refused) {
        EXPECT_NE(step.refused.find(row.refused), std::string::npos) << "refused: \"" << step.refused << "\"";
        EXPECT_EQ(step.state, state) << "a refused event changes nothing";
      } else {
        // A failed ASSERT returns from the whole test, so the rows after this one do not run. The
        // row's name in the trace and the event's number show where it stopped.
        ASSERT_EQ(step.refused, "") << "event " << i + 1 << " (" << EventName(row.events[i]) << ")";
      }
      state = step.state;
    }
    for (std::size_t p = 0; p < row.squares.size(); ++p) EXPECT_EQ(state.pieces[p].at + 1, row.squares[p]) << "player " << p;
    EXPECT_EQ(state.whosTurn, row.whosTurn);
    EXPECT_EQ(state.ranking, row.ranking);
    EXPECT_EQ(state.gameOver, row.gameOver);
    // An empty std::function throws when called, so rows without extra checks are skipped here.
    if (row.also) row.also(state);
  }
}

// The components show the turn passing (the human's panel) from what the move step says.
TEST(MatchRules, AMoveSaysWhomTheTurnPassedToBeforeAnExtraTurn) {
  struct Case {
    const char* name;
    bool online;
    std::function<void(MatchState&)> given;
    // The player the move's end handed the turn to, or -1 when the turn did not pass. It can
    // differ from whosTurn below: with a re-roll the turn passes to 1 and then returns to 0.
    int passedTo;
    int whosTurn;
  };
  const Case cases[] = {
      {"to the next player", false, [](MatchState&) {}, 1, 1},
      {"past a finished player", false,
       [](MatchState& s) {
         s.pieces[1].finished = true;
         s.ranking = {1};
       },
       2, 2},
      {"round to the human, then its extra turn", false, [](MatchState& s) { s.reroll = true; }, 1, 0},
      {"online the turn waits for its message", true, [](MatchState&) {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three players are needed so that skipping the finished player 1 leads to 2 and not simply
    // back to 0.
    MatchSetup setup = Board(BoardKind::Classic, 3);
    setup.online = c.online;
    MatchState state = StartOfMatch(setup);
    c.given(state);
    // The roll's own result needs no check of its own: had it been refused, no face would be read
    // and the move would be refused as well.
    MatchStep step = Apply(Apply(state, Roll(0, 2)).state, Move(0));
    ASSERT_EQ(step.refused, "");
    EXPECT_EQ(step.turnPassedTo, c.passedTo);
    EXPECT_EQ(step.state.whosTurn, c.whosTurn);
  }
}

// The board starts (offline) or sends (online, the master) the attack a move's end makes due.
TEST(MatchRules, AMoveSaysWhenItsEndMakesAnAttackDue) {
  struct Case {
    const char* name;
    bool online;
    std::function<void(MatchState&)> given;
    // The first attack is told apart from later ones: attack says that one falls due at this
    // move's end, first says that it also begins the series.
    bool attack, first;
  };
  const Case cases[] = {
      {"every piece past square 20 begins the attacks", false,
       [](MatchState& s) {
         // Player 1 stands on 19 but is already in above2ndRow, so having once passed the row is
         // enough. The move of player 0 from 30 completes the list.
         Put(s, {30, 19});
         s.above2ndRow = {1};
       },
       true, true},
      {"a piece short of square 21 keeps them waiting", false, [](MatchState& s) { Put(s, {10, 30}); }, false, false},
      {"the tenth end after an attack", false,
       [](MatchState& s) {
         // Both pieces are still near the start, which no longer matters once the attacks have
         // begun; from then on only the count decides.
         s.attacksBegun = true;
         s.boardTurn = 9;
       },
       true, false},
      {"the tenth end online", true,
       [](MatchState& s) {
         s.attacksBegun = true;
         s.boardTurn = 9;
       },
       true, false},
      {"an end between attacks", false,
       [](MatchState& s) {
         // This move makes the fifth end of the count, halfway to the tenth, so nothing falls due.
         s.attacksBegun = true;
         s.boardTurn = 4;
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchSetup setup = Board(BoardKind::Rattlesnake, 2);
    setup.online = c.online;
    MatchState state = StartOfMatch(setup);
    c.given(state);
    MatchStep step = Apply(Apply(state, Roll(0, 2)).state, Move(0));
    ASSERT_EQ(step.refused, "");
    // The step reports the moment an attack falls due, while attackDue stays in the state so that
    // a later AttackEvent is accepted. The two must agree right after the move.
    EXPECT_EQ(step.attackStarts, c.attack);
    EXPECT_EQ(step.firstAttack, c.first);
    EXPECT_EQ(step.state.attackDue, c.attack);
  }
}

// Square 48 lies one ahead of the cobra on 47 and one behind the cobra on 49, so both cobras
// strike the same two pieces. The step names each struck piece once, while the state keeps one
// entry for each cobra and piece.
TEST(MatchRules, ACobraStrikesEveryPieceWithinReachOnceAndSaysWhom) {
  MatchSetup setup = Board(BoardKind::Cobra, 3);
  setup.cobras = {47, 49};
  MatchState state = StartOfMatch(setup);
  Put(state, {48, 48, 60});
  state.attackDue = true;
  MatchStep step = Apply(state, AttackEvent{});
  ASSERT_EQ(step.refused, "");
  EXPECT_EQ(step.struck, (std::vector<int>{0, 1}));
  EXPECT_EQ(step.state.strikes, (std::vector<int>{0, 1, 0, 1})) << "both cobras reach both pieces";
  // One hit is reported for each pending strike, so pieces 0 and 1 are hit a second time when they
  // already stand on the first square. Those repeats have to be accepted too.
  for (int hit : {0, 1, 0, 1}) step = Apply(step.state, HitEvent{hit});
  ASSERT_EQ(step.refused, "");
  EXPECT_EQ(step.state.pieces[0].at, 0);
  EXPECT_EQ(step.state.pieces[1].at, 0);
  // Square 60 is more than two squares from either cobra, so this piece keeps its waypoint 59.
  EXPECT_EQ(step.state.pieces[2].at, 59);
}

}  // namespace coil::test
