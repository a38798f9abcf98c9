/*
 * Plays matches on the boards that have attacks or puddles, and checks when snakes strike, which
 * pieces go back to square 1 and how puddles shorten a move. A typical test launches a fixed
 * layout, puts pieces on chosen squares, sets the die faces and steps frames until a condition
 * holds. Some start a sweep or a strike directly on the board mode and then wait for its flag to
 * clear, which happens once the struck pieces are home. Where several boards or cases share a
 * test, the app is reset before each launch so nothing carries over.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "match/currency.h"
#include "match/match_fixture.h"
#include "powerups/board_mode.h"
#include "match/camera_shake.h"
#include "powerups/cobra_controller.h"

namespace coil::test {

class SpecialBoards : public MatchFixture {
 protected:
  // Looked up on each call, so it stays right after an app reset and a new launch. A match has to
  // be running.
  BoardMode& Board() const { return *app->Instance<BoardMode>(); }
  // The total only means something as a difference, so tests take it before and after the moves
  // they watch.
  int Attacks() const { return app->screen().vibrations; }  // every attack vibrates the phone
};

// Each row is one end of a move: who moves, from where, how far, and whether that end begins
// the attacks. A piece that has been on square 21 or beyond counts after falling back.
TEST_F(SpecialBoards, FirstAttackWaitsUntilEveryPieceHasEndedAMoveOnSquare21OrBeyond) {
  for (Boards kind : {Boards::Rattlesnake, Boards::Cobra}) {
    SCOPED_TRACE(BoardName(kind));
    app.reset();
    // With playerAuto the human's seat rolls by itself, so the loop can wait for each turn to pass
    // without tapping.
    LaunchLayout({.players = 4, .board = kind, .playerAuto = true}, 0);
    struct End {
      int player, from, pips;
      bool attack;
    };
    // In the first round players 0 to 2 end on 23 but player 3 ends on 11, so nothing starts. In
    // the second, player 0 ends on 3 and still counts from before, and player 3 goes from 20 to
    // 21, which completes the condition on the eighth end.
    const End ends[] = {
        {0, 22, 1, false}, {1, 22, 1, false}, {2, 22, 1, false}, {3, 10, 1, false},
        {0, 2, 1, false},  {1, 23, 1, false}, {2, 23, 1, false}, {3, 20, 1, true},
    };
    for (const End& e : ends) {
      SCOPED_TRACE(testing::Message() << "player " << e.player << " from " << e.from);
      WaitForTurn(e.player);
      ASSERT_FALSE(Board().IsAbove2ndRow());
      PlaceAt(e.player, e.from);
      // Faces are zero-based, so one pip is index 0.
      Faces({static_cast<double>(e.pips - 1)});
      int before = Attacks();
      ASSERT_TRUE(Step([&] { return Turn() != e.player; }));
      EXPECT_EQ(Attacks() - before, e.attack ? 1 : 0);
      EXPECT_EQ(Board().IsAbove2ndRow(), e.attack);
    }
    EXPECT_EQ(Board().BoardTurn(), 0) << "the end that began the attacks is not counted";
  }
}

TEST_F(SpecialBoards, AttacksRepeatEveryTenEndsOfMoves) {
  for (Boards kind : {Boards::Rattlesnake, Boards::Cobra}) {
    SCOPED_TRACE(BoardName(kind));
    app.reset();
    LaunchLayout({.players = 3, .board = kind, .playerAuto = true}, 0);
    // Square 21 already reaches the threshold, which keeps the wait for the first attack short.
    for (int p = 0; p < 3; ++p) PlaceAt(p, 21);
    // Count the ends of moves (each passes the turn) between attacks.
    int lastTurn = Turn();
    int ends = 0;
    std::vector<int> endsAtAttack;
    int attacks = Attacks();
    // The wait condition doubles as an observer that runs every frame. It counts a change of turn
    // before it looks for a vibration, so an end of move in the same frame as an attack belongs to
    // that attack. Game over also ends the wait, and the size check below then reports too few
    // attacks.
    ASSERT_TRUE(Step([&] {
      if (Turn() != lastTurn) ++ends;
      lastTurn = Turn();
      if (Attacks() != attacks) endsAtAttack.push_back(ends);
      attacks = Attacks();
      return endsAtAttack.size() == 3 || Manager()->isGameOver;
    }));
    ASSERT_EQ(endsAtAttack.size(), 3u);
    // Three attacks give two gaps. Comparing gaps leaves out the moves made before the first
    // attack.
    EXPECT_EQ(endsAtAttack[1] - endsAtAttack[0], BoardMode::ATTACK_EVERY);
    EXPECT_EQ(endsAtAttack[2] - endsAtAttack[1], BoardMode::ATTACK_EVERY);
  }
}

TEST_F(SpecialBoards, RattlesnakesSendTheirRowAndColumnHomeButNeverTheLastSquare) {
  LaunchLayout({.players = 4, .board = Boards::Rattlesnake}, 0);
  PlaceAt(0, 100);  // row 10
  PlaceAt(1, 95);   // row 10
  PlaceAt(2, 43);   // column 3 from the left
  PlaceAt(3, 44);
  const int turn = Turn();
  // Both arguments are zero-based: 7 + 3 = 10 gives the row, and 2 the third column. The sweep
  // therefore covers 95 and 43 but not 44, one column to the right.
  Board().StartRattleSweep(7, 2);  // rows from 3 up: row 10; the third column
  EXPECT_TRUE(Board().startRattle);
  EXPECT_FALSE(Manager()->powerupObject->activeSelf());
  bool snakesGoneWhileReturning = false;
  float shake = 0;
  // The snakes vanish and the board shakes only for part of the sweep, so both are sampled each
  // frame: the flag sticks once it is true and the shake keeps its largest value.
  ASSERT_TRUE(Step([&] {
    shake = std::max(shake, app->world().FindObjectOfType<CameraShake>()->shakeDuration);
    snakesGoneWhileReturning |= !Board().rowSnake->activeSelf() && !Board().rattledPlayers.empty();
    return !Board().startRattle;
  }));
  EXPECT_EQ(Piece(0).Square(), 100);
  EXPECT_EQ(Piece(1).Square(), 1);
  EXPECT_EQ(Piece(2).Square(), 1);
  EXPECT_EQ(Piece(3).Square(), 44);
  EXPECT_TRUE(Board().rattledPlayers.empty());
  EXPECT_FALSE(Piece(1).rattleAttack);
  EXPECT_TRUE(snakesGoneWhileReturning) << "the sweep waits for the last piece to get home";
  EXPECT_GT(shake, 0.0f);
  EXPECT_EQ(Turn(), turn) << "no turn passes during a sweep";
  EXPECT_TRUE(Manager()->powerupObject->activeSelf()) << "the human's turn: the panel is back";
}

TEST_F(SpecialBoards, EachCobraStrikesItsNearestPieceAndTheMatchWaitsForThemToGetHome) {
  LaunchLayout({.players = 4, .board = Boards::Cobra}, 0);  // cobras on 47, 66 and 93
  PlaceAt(0, 49);  // two ahead of 47
  PlaceAt(1, 65);  // one behind 66, which comes before...
  PlaceAt(2, 68);  // ... two ahead of it
  PlaceAt(3, 94);  // one ahead of 93
  // Each cobra takes one piece. The one on 66 chooses 65 at distance 1 over 68 at distance 2, so
  // piece 2 is the only one left where it was.
  Board().EnableCobraSnakes();
  EXPECT_TRUE(Board().cobraEffecting);
  const std::vector<CobraController*>& cobras = Board().allCobras;
  ASSERT_EQ(cobras.size(), 3u);
  auto flipped = [](CobraController* cobra) { return cobra->cobraSprite->flipX; };
  // The clip follows the distance to the target: 49 is two squares from 47, and 65 is one square
  // from 66.
  EXPECT_EQ(cobras[0]->cobraAnim->currentClip(), "Strike2");
  EXPECT_EQ(cobras[1]->cobraAnim->currentClip(), "Strike1");
  // alreadyInverted holds the resting side, so flips are compared with it and not with a fixed
  // true or false.
  EXPECT_EQ(flipped(cobras[1]), !cobras[1]->alreadyInverted) << "a strike behind faces back";
  EXPECT_EQ(flipped(cobras[2]), cobras[2]->alreadyInverted) << "a strike ahead faces ahead";
  EXPECT_TRUE(app->log().Contains("Attack-: 65"));
  EXPECT_TRUE(app->log().Contains("Attack+: 49"));
  ASSERT_TRUE(Step([&] { return !Board().cobraEffecting; }));
  EXPECT_EQ(Piece(0).Square(), 1);
  EXPECT_EQ(Piece(1).Square(), 1);
  EXPECT_EQ(Piece(2).Square(), 68);
  EXPECT_EQ(Piece(3).Square(), 1);
  EXPECT_TRUE(Board().cobredPlayers.empty());
  // Left set, these flags could affect the struck pieces' later moves, so all three must be down
  // once the strike is over.
  for (int p : {0, 1, 3}) EXPECT_FALSE(Piece(p).isCobraAttack || Piece(p).isCobraIndex || Piece(p).isMoveAllow);
  runner->AdvanceSeconds(1);
  EXPECT_EQ(flipped(cobras[1]), cobras[1]->alreadyInverted) << "back to its resting side";
}

TEST_F(SpecialBoards, AStrikeWithNobodyNearPlaysOnTheEmptySquareAndHoldsNothingUp) {
  LaunchLayout({.players = 2, .board = Boards::Cobra}, 0);
  Board().EnableCobraSnakes();
  EXPECT_FALSE(Board().cobraEffecting);
  // The same clip as for a piece one square away, but with no target found there is nobody to wait
  // for.
  EXPECT_EQ(Board().allCobras[0]->cobraAnim->currentClip(), "Strike1");
  EXPECT_FALSE(Board().allCobras[0]->foundPlayer);
}

TEST_F(SpecialBoards, RainforestShowsOnePuddleLayoutOfTheBoardLayout) {
  app.reset();
  Boot();
  // Scripted between boot and launch, because the puddle layout is drawn when the match is set up.
  // Index 1 picks the second child of the layout's puddles.
  app->random().Script("puddle", {1});
  LaunchLayout({.players = 2, .board = Boards::Rainforest}, 2);
  EXPECT_EQ(Board().puddleLayout, 1);
  EXPECT_TRUE(Board().allPuddles[2]->activeSelf());
  EXPECT_FALSE(Board().allPuddles[0]->activeSelf());
  EXPECT_TRUE(Board().allPuddles[2]->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_FALSE(Board().allPuddles[2]->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_EQ(Board().puddlePos, (std::vector<int>{23, 24, 25, 61, 62, 63, 91, 92}));
}

TEST_F(SpecialBoards, AMoveEndingOnACobraSendsThePieceHomeUnlessAShieldIsInForce) {
  for (bool shield : {false, true}) {
    SCOPED_TRACE(shield ? "shield" : "no shield");
    app.reset();
    Boot();
    Currency(*app).SetCurrency(Currency::StockKey(1), 1);  // one shield in store
    LaunchLayout({.players = 2, .board = Boards::Cobra, .powerups = {1}}, 0);  // a cobra on 47
    WaitForTurn(0);
    PlaceAt(0, 44);
    if (shield) {
      ASSERT_TRUE(Step([&] { return Manager()->powerupObject->activeInHierarchy(); }));
      runner->Step();  // the panel's buttons start in the frame after it shows
      app->TapObject("PowerShield");
      runner->Step();
      ASSERT_EQ(Manager()->selectedPower, "Sheild");
    }
    // Index 2 is a three, so the piece lands on the cobra: 44 + 3 = 47.
    HumanRolls(2);
    EXPECT_EQ(Piece(0).Square(), shield ? 47 : 1);
    EXPECT_FALSE(Piece(0).isCobraIndex);
    EXPECT_EQ(Turn(), 1) << "the turn passes either way";
  }
}

TEST_F(SpecialBoards, TheBoardShakesWithinItsAmountAndSettlesWhereItWas) {
  LaunchLayout({.players = 2, .board = Boards::Cobra}, 0);
  CameraShake& shake = *app->world().FindObjectOfType<CameraShake>();
  // A copy taken before the shake starts, since the loop below watches the same transform move.
  const Vec3 rest = shake.camTransform->localPosition;
  shake.shakeDuration = 0.3f;
  float farthest = 0;
  ASSERT_TRUE(Step([&] {
    farthest = std::max(farthest, (shake.camTransform->localPosition - rest).Magnitude());
    return shake.shakeDuration <= 0;
  }));
  // The shake time has just run out; one more frame lets the board return to its resting place.
  runner->Step();
  EXPECT_GT(farthest, 0.0f);
  EXPECT_LE(farthest, shake.shakeAmount + 1e-6f);
  EXPECT_EQ(shake.camTransform->localPosition, rest);
}

// Layout 2's first puddle layout covers 10 to 12.
TEST_F(SpecialBoards, OnTheRainforestAMoveEndingInPuddlesStopsBeforeThem) {
  struct Case {
    int from, pips, to;
    std::size_t cuts;
  };
  // Each pip that would end in a puddle is cut and logged once. From 8, a four reaches 12 and is
  // cut at 12, 11 and 10, ending on 9; a five ends on 13 and passes over the puddles uncut. From
  // 9, a two is cut twice and the piece does not move.
  for (Case c : {Case{8, 4, 9, 3}, Case{8, 5, 13, 0}, Case{9, 2, 9, 2}, Case{7, 3, 9, 1}}) {
    SCOPED_TRACE(testing::Message() << c.from << " + " << c.pips);
    app.reset();
    Boot();
    app->random().Script("puddle", {0});
    LaunchLayout({.players = 2, .board = Boards::Rainforest}, 2);
    ASSERT_EQ(Board().puddlePos.front(), 10);
    WaitForTurn(0);
    PlaceAt(0, c.from);
    HumanRolls(c.pips - 1);
    EXPECT_EQ(Piece(0).Square(), c.to);
    EXPECT_EQ(app->log().Count("Illegal"), c.cuts);
  }
}

TEST_F(SpecialBoards, OnlyTheRainforestHasPuddlesAndOnlyTheAttackBoardsAttack) {
  for (Boards kind : {Boards::Classic, Boards::Rainforest}) {
    SCOPED_TRACE(BoardName(kind));
    app.reset();
    LaunchLayout({.players = 2, .board = kind, .playerAuto = true}, 0);
    EXPECT_EQ(Board().puddlePos.empty(), kind == Boards::Classic);
    // Square 30 is past the attack threshold, so on an attack board these two moves would be
    // enough to set it off.
    for (int p = 0; p < 2; ++p) PlaceAt(p, 30);
    int before = Attacks();
    ASSERT_TRUE(Step([&] { return Turn() == 1; }));
    ASSERT_TRUE(Step([&] { return Turn() == 0; }));
    EXPECT_EQ(Attacks(), before);
    EXPECT_FALSE(Board().IsAbove2ndRow());
  }
}

}  // namespace coil::test
