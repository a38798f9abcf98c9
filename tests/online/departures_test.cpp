// Players leaving a running match: by the leave dialog (passing the turn first when on turn),
// and the last opponent gone.
#include "engine/app/input_event.h"
#include "engine/ui/text.h"
#include "match/ui_manager.h"
#include "online_fixture.h"

namespace coil::test {
namespace {

class Departures : public OnlineFixture {
 protected:
  void Leave(std::size_t phone) {
    match->SetAutoPlay(phone, false);
    TapOn(phone, "LeaveButton");
    TapOn(phone, "LeaveYesButton");
  }
};

TEST_F(Departures, TheFirstAndSecondDepartureGreyOutTheirPanelsAndTheThirdEndsTheMatch) {
  OnlineMatchSetup setup;
  setup.players = 4;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 2; }));
  for (std::size_t leaver : {3u, 2u}) {
    Leave(leaver);
    ASSERT_TRUE(Frames([&] { return InMenu(leaver) && DiceOf(0, static_cast<int>(leaver)).hasLeft; }));
    // The others are told, on the leaver's panel.
    const std::string cue = "SeatCue_" + std::to_string(leaver) + "Text";
    ASSERT_TRUE(Frames([&] { return AppOf(0).world().FindObject(cue) != nullptr; }));
    EXPECT_EQ(AppOf(0).world().FindObject(cue)->GetComponent<Text>()->text, "Phone " + std::to_string(leaver + 1) + " left");
    for (std::size_t i = 0; i < leaver; ++i) {
      EXPECT_TRUE(DiceOf(i, static_cast<int>(leaver)).hasLeft) << "phone " << i + 1;
      EXPECT_FALSE(Manager(i).isGameOver) << "phone " << i + 1;
    }
    ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 2 + 2 * static_cast<int>(4 - leaver); }));
  }
  Leave(1);
  ASSERT_TRUE(Frames([&] { return Manager(0).isGameOver; }));
  EXPECT_EQ(Manager(0).playerRanking.front(), 0);
  EXPECT_FALSE(match->divergence());
}

TEST_F(Departures, APlayerLeavingOnTurnPassesItFirst) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  match->SetAutoPlay(1, false);
  ASSERT_TRUE(TurnBegins(1));
  Leave(1);
  ASSERT_TRUE(Frames([&] { return InMenu(1); }));
  // The others go on: the turn went from player 1 to player 2 before it left.
  ASSERT_TRUE(Frames([&] { return Turn(0) == 2 && Turn(2) == 2; }));
  ASSERT_TRUE(Frames([&] { return Turn(0) == 0; }));
  EXPECT_TRUE(DiceOf(0, 1).hasLeft);
  EXPECT_FALSE(Manager(0).isGameOver);
  EXPECT_FALSE(match->divergence());
}

TEST_F(Departures, TheLastOpponentGoneEndsTheMatchWithLeftAndTheWinnersPrize) {
  OnlineMatchSetup setup;
  setup.players = 2;
  setup.bet = 100;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 1; }));
  Leave(1);
  ASSERT_TRUE(Frames([&] { return Manager(0).isGameOver; }));
  EXPECT_EQ(Manager(0).playerRanking, (std::vector<int>{0, 1}));
  EXPECT_EQ(AppOf(0).Instance<UIManager>()->creditedPrize(), 200);
  // The one who left is listed as having left, with nothing, not as an ordinary second.
  GameObject* second = AppOf(0).world().FindObject("RankRow2Rank");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetComponent<Text>()->text, "Left");
  EXPECT_EQ(AppOf(0).world().FindObject("RankRow2Reward")->GetComponent<Text>()->text, "0");
  EXPECT_TRUE(Frames([&] { return InMenu(1); }));
}

TEST_F(Departures, ClosingTheWindowLeavesTheRoomAndTheOthersDoNotWaitForTheSeat) {
  OnlineMatchSetup setup;
  setup.players = 3;
  Begin(setup);
  ASSERT_TRUE(Frames([&] { return Manager(0).turnsChanged >= 1; }));
  match->SetAutoPlay(2, false);
  AppOf(2).PushInput({InputEvent::Kind::Quit, {}, {}, {}});  // what the window's close button does
  // A lost connection would keep the seat for 12 s behind the "connecting" panel.
  ASSERT_TRUE(Frames([&] { return DiceOf(0, 2).hasLeft && DiceOf(1, 2).hasLeft; }, 30));
  EXPECT_FALSE(DiceOf(0, 2).connectingPanel->activeSelf());
  EXPECT_FALSE(Manager(0).isGameOver);
  EXPECT_FALSE(match->divergence());
}

}  // namespace
}  // namespace coil::test
