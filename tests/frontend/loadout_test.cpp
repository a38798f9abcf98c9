// Choosing power-ups for a match: slots, counts, the chest, and that choosing spends nothing.
#include "frontend/loadout.h"

#include "engine/ui/image.h"
#include "match/manager_of_game.h"
#include "scenes/match_launch.h"
#include "match/re_roll_controller.h"
#include "support/menu_phone.h"

namespace coil::test {
namespace {

// The tests tap through the loadout panel and compare three places that must agree: the panel's
// slots, the list handed to the match, and the wallet, which choosing must leave alone.
class Loadout : public MenuPhone {
 protected:
  // The arguments follow the order of kinds 1 to 5. The stock goes in before the tap, so the panel
  // opens on these counts. It is added to what the wallet holds, not set.
  void Stock(int shields, int magnets, int boosts, int swaps, int freezes) {
    Wallet().AddTotalShields(shields);
    Wallet().AddTotalMagnets(magnets);
    Wallet().AddTotalBoosts(boosts);
    Wallet().AddTotalSwappings(swaps);
    Wallet().AddTotalFreezes(freezes);
    Tap("LoadoutButton");
  }
  // This list is shared through the app and is what the match takes over as its addedPowerups. It
  // holds the kinds in the order they were chosen, without gaps.
  std::vector<int>& Added() { return app->Shared<LaunchedMatch>().powerups; }
  PowerupLoadout& Panel() { return *app->world().FindObjectOfType<PowerupLoadout>(true); }
};

TEST_F(Loadout, TakingAKindFillsTheFirstFreeSlotAndShowsOneLessUntilItIsPutBack) {
  Stock(2, 1, 1, 1, 1);
  EXPECT_TRUE(Shown("LoadoutPanel"));
  EXPECT_FALSE(Tappable("LoadoutSlot_0")) << "empty slots take no taps";
  Tap("LoadoutKind_1");
  EXPECT_EQ(TextOf("LoadoutCount_1"), "1");
  EXPECT_EQ(Panel().powerOne, 1);
  EXPECT_TRUE(Tappable("LoadoutSlot_0"));
  EXPECT_EQ(app->world().FindObject("LoadoutSlot_0")->GetComponent<Image>()->sprite, "powerups/shield");
  // One shield is still in stock here, so the second tap is refused because the kind is already
  // in, not because the count ran out.
  Tap("LoadoutKind_1");
  EXPECT_EQ(Added(), (std::vector<int>{1})) << "a kind goes in once";
  EXPECT_EQ(TextOf("LoadoutCount_1"), "1");
  // A tap on a filled slot puts its kind back: the count returns from 1 to 2 and the slot reads 0,
  // which stands for empty.
  Tap("LoadoutSlot_0");
  EXPECT_EQ(TextOf("LoadoutCount_1"), "2");
  EXPECT_EQ(Panel().powerOne, 0);
  EXPECT_TRUE(Added().empty());
  EXPECT_FALSE(Tappable("LoadoutSlot_0"));
  EXPECT_EQ(Wallet().TotalShields(), 2) << "choosing spends nothing";
}

TEST_F(Loadout, SlotRules) {
  struct Case {
    const char* name;
    std::vector<std::string> taps;
    // The order of choosing can differ from the slots: after 1, 2, an emptied first slot and then
    // 4, this list is 2, 4 while the slots read 4, 2, 0.
    std::vector<int> added;
    std::array<int, 3> slots;
  };
  const Case cases[] = {
      {"three fill in order", {"LoadoutKind_3", "LoadoutKind_4", "LoadoutKind_2"}, {3, 4, 2}, {3, 4, 2}},
      {"a fourth kind is refused", {"LoadoutKind_1", "LoadoutKind_2", "LoadoutKind_3", "LoadoutKind_4"}, {1, 2, 3},
       {1, 2, 3}},
      {"an emptied first slot is filled first", {"LoadoutKind_1", "LoadoutKind_2", "LoadoutSlot_0", "LoadoutKind_4"},
       {2, 4}, {4, 2, 0}},
      {"a kind with no stock cannot be taken", {"LoadoutKind_5", "LoadoutKind_1"}, {1}, {1, 0, 0}},
      {"an empty slot tapped changes nothing", {"LoadoutKind_1", "LoadoutSlot_1"}, {1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // Every case needs a fresh phone, because Stock only adds and the expected lists start from
    // nothing chosen.
    Boot();
    // No freezes, so kind 5 is the one that cannot be taken.
    Stock(1, 1, 1, 1, 0);
    for (const std::string& tap : c.taps) {
      // The tap goes straight to the app, since some cases aim at a button that must not react,
      // such as an empty slot.
      app->TapObject(tap);
      runner->Step();
    }
    EXPECT_EQ(Added(), c.added) << c.name;
    EXPECT_EQ(Panel().powerOne, c.slots[0]) << c.name;
    EXPECT_EQ(Panel().powerTwo, c.slots[1]) << c.name;
    EXPECT_EQ(Panel().powerThree, c.slots[2]) << c.name;
  }
}

// The chest names its kinds, in the order every power-up list of the game uses.
TEST_F(Loadout, TheChestShowsEachKindNamedInTheLoadoutsOrder) {
  // Five different counts, so two kinds in each other's place would show as wrong numbers.
  Stock(1, 2, 3, 4, 5);
  Tap("ChestButton");
  EXPECT_TRUE(Shown("PowerChest"));
  const std::vector<std::string> counts = {"1", "2", "3", "4", "5"};
  const std::vector<std::string> names = {"Shield", "Magnet", "Catapult", "Swap", "Freeze"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(TextOf("ChestCount_" + std::to_string(i)), counts[i]);
    EXPECT_EQ(TextOf("ChestName_" + std::to_string(i)), names[i]);
  }
  // The chest counts its kinds from 0 and the loadout from 1, so ChestKind_3 is the swap that the
  // loadout calls kind 4.
  EXPECT_EQ(app->world().FindObject("ChestKind_3")->GetComponent<Image>()->sprite, "powerups/swap");
}

TEST_F(Loadout, TheMatchOffersTheChosenKindsAndSpendsOnlyWhatIsUsed) {
  Stock(1, 1, 0, 0, 0);
  Tap("LoadoutKind_1");
  Tap("LoadoutKind_2");
  Tap("CloseLoadoutButton");
  // Pays the stake of the one match played here.
  Wallet().AddTotalCoins(100);
  PlayOffline();
  ManagerOfGame& match = *app->Instance<ManagerOfGame>();
  EXPECT_EQ(match.addedPowerups, (std::vector<int>{1, 2}));
  // The power-ups are not up as soon as the match loads, so their buttons are read only after this
  // wait.
  ASSERT_TRUE(runner->RunUntil([&] { return match.powerupObject->activeSelf(); }, 60));
  EXPECT_TRUE(match.powerSheild->activeSelf());
  EXPECT_TRUE(match.powerMagnet->activeSelf());
  EXPECT_FALSE(match.powerCatapult->activeSelf());
  EXPECT_EQ(Wallet().TotalShields(), 1) << "nothing spent by choosing";
  Tap("PowerShield");
  // The roll is scripted so that the turn runs the same way each time. The stock is read after it;
  // the magnet, chosen but not used, must still be there.
  app->random().Script("dice", {2});
  Tap("DiceButton_0");
  EXPECT_EQ(Wallet().TotalShields(), 0) << "the shield is spent when used";
  EXPECT_TRUE(analytics->Has("design:powerup_used:shield"));
  EXPECT_EQ(Wallet().TotalMagnets(), 1);
}

// A restart keeps the loadout: a kind used up in the first match is not offered again, and the
// stock never falls below 0.
TEST_F(Loadout, ARestartDoesNotOfferAKindWhoseStockRanOut) {
  Stock(1, 0, 0, 0, 0);
  Tap("LoadoutKind_1");
  Tap("CloseLoadoutButton");
  Wallet().AddTotalCoins(200);  // the stake of the match and of its restart
  PlayOffline();
  ManagerOfGame* match = app->Instance<ManagerOfGame>();
  ASSERT_TRUE(runner->RunUntil([&] { return match->powerupObject->activeSelf(); }, 60));
  Tap("PowerShield");
  app->random().Script("dice", {2});
  Tap("DiceButton_0");
  // The rest of the test means something only with an empty stock, so it stops here otherwise.
  ASSERT_EQ(Wallet().TotalShields(), 0);
  match->GameOver(0, 0, "");
  runner->Step();
  Tap("RestartButton");
  Tap("RestartYesButton");
  runner->Step(2);
  // Fetched again because the earlier pointer belongs to the match that ended.
  match = app->Instance<ManagerOfGame>();
  ASSERT_FALSE(match->isGameOver) << "a new match";
  ASSERT_TRUE(runner->RunUntil([&] { return match->powerupObject->activeSelf(); }, 60));
  // The list still names the shield after the restart; it is the empty stock that keeps its button
  // hidden.
  EXPECT_EQ(match->addedPowerups, (std::vector<int>{1}));
  EXPECT_FALSE(match->powerSheild->activeSelf());
  EXPECT_EQ(match->shieldCount, 0);
  // With the button hidden, the power-up is called directly. Two calls on a stock of 0 must leave
  // 0, not a negative count.
  match->SheildPowerup(true);
  match->SheildPowerup(true);
  EXPECT_EQ(Wallet().TotalShields(), 0);
}

}  // namespace
}  // namespace coil::test
