/*
 * Plays a match turn by turn and checks when a roll starts, when the piece may walk and when the
 * turn passes on. The launch options choose who rolls: a human, an automatic player or a bot.
 * Scripted random values fix the faces and waits, and the fixture steps the runner until the state
 * under test appears.
 */
#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "match_fixture.h"

namespace coil::test {

class MatchFlow : public MatchFixture {};

TEST_F(MatchFlow, HumanWhoNeverTapsRollsAfterFiveSeconds) {
  Launch({.players = 2});
  ASSERT_TRUE(Step([&] { return Dice(0).diceCounter; }));
  runner->AdvanceSeconds(4.9);
  EXPECT_FALSE(Manager()->isRolling);
  EXPECT_TRUE(Dice(0).diceCounter);
  // The two advances straddle the limit: 4.9 s still counts down, 5.1 s has rolled.
  runner->AdvanceSeconds(0.2);
  EXPECT_TRUE(Manager()->isRolling);
  EXPECT_FALSE(Dice(0).diceCounter);
  EXPECT_FLOAT_EQ(Dice(0).diceButton->GetComponent<Image>()->fillAmount, 1.0f);
}

TEST_F(MatchFlow, HumanMovesAfterTheRerollWindow) {
  LaunchLayout({.players = 2}, 0);
  WaitForTurn(0);
  // Faces are zero-based indexes: 2 is a three, so the piece walks from square 1 to square 4.
  Faces({2});
  app->TapObject("DiceButton_0");
  runner->Step();
  EXPECT_TRUE(Manager()->isRolling);
  runner->AdvanceSeconds(0.6 + 1.9);  // dice clip, most of the window
  EXPECT_FALSE(Piece(0).isMoveAllow);
  EXPECT_EQ(Piece(0).moveForwardCount, 3);
  // Brings the wait from 2.5 s to 2.7 s, so the window has to close in between.
  runner->AdvanceSeconds(0.2);
  EXPECT_TRUE(Piece(0).isMoveAllow);
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  EXPECT_EQ(Piece(0).Square(), 4);
}

TEST_F(MatchFlow, TapOutOfTurnIsIgnored) {
  Launch({.players = 2, .botMatch = true});
  ASSERT_TRUE(Step([&] { return Turn() == 1; }));
  int square = Piece(0).Square();
  app->TapObject("DiceButton_0");
  runner->Step();
  // Calls the roll directly as well, so the refusal can't rest on the button alone.
  Dice(0).RollDiceButton();
  EXPECT_NE(Dice(0).diceAnim->currentClip(), "Roll");
  runner->AdvanceSeconds(3);
  EXPECT_EQ(Piece(0).Square(), square);
}

TEST_F(MatchFlow, AutomaticPlayerRollsInTheFirstFrameOfItsTurn) {
  Launch({.players = 2, .playerAuto = true});
  for (int turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(Step([&] { return Turn() == 1; }));
    EXPECT_FALSE(Dice(1).diceCounter);
    runner->Step();
    EXPECT_TRUE(Manager()->isRolling) << "turn " << turn;
    EXPECT_EQ(Dice(1).diceAnim->currentClip(), "Roll");
    ASSERT_TRUE(Step([&] { return Turn() == 0; }));
  }
}

TEST_F(MatchFlow, BotsWaitTheirDrawnTimeBeforeRolling) {
  for (double wait : {0.3, 2.5, 4.7}) {
    SCOPED_TRACE(wait);
    app.reset();
    Boot();
    // Scripted between Boot and Launch, so the value is in place before a bot can draw it.
    app->random().Script("bot_wait", {wait});
    Launch({.players = 2, .botMatch = true, .playerAuto = true});
    ASSERT_TRUE(Step([&] { return Turn() == 1 && Dice(1).diceCounter; }));
    double started = app->time().time;
    ASSERT_TRUE(Step([&] { return Manager()->isRolling; }));
    double waited = app->time().time - started;
    EXPECT_NEAR(waited, wait, 2.0 / 60);
    float fill = Dice(1).diceButton->GetComponent<Image>()->fillAmount;
    EXPECT_FLOAT_EQ(fill, 1.0f);  // a roll fills the button
  }
}

TEST_F(MatchFlow, BotCountdownFillsAtOneButtonPerFiveSeconds) {
  Boot();
  app->random().Script("bot_wait", {4.0});
  Launch({.players = 2, .botMatch = true, .playerAuto = true});
  ASSERT_TRUE(Step([&] { return Turn() == 1 && Dice(1).diceCounter; }));
  runner->AdvanceSeconds(1.0);
  // One second of five is 0.2; a fill scaled to the drawn 4 s would read 0.25.
  EXPECT_NEAR(Dice(1).diceButton->GetComponent<Image>()->fillAmount, 0.2f, 0.01f);
}

TEST_F(MatchFlow, BotsDrawTheirPowerupChanceEachTurnOnlyInBotMatches) {
  for (bool bot : {true, false}) {
    app.reset();
    Boot();
    Launch({.players = 2, .botMatch = bot, .playerAuto = true});
    // Two values are queued so that one draw leaves one, and no draw leaves both.
    app->random().Script("bot_power", {50, 50});
    ASSERT_TRUE(Step([&] { return Turn() == 1; }));
    runner->Step(2);
    EXPECT_EQ(app->random().ScriptedLeft("bot_power"), bot ? 1u : 2u);
  }
}

}  // namespace coil::test
