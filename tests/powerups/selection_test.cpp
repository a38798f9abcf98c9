// Selecting, targeting and cancelling on the panel, and the gates that make a tap do nothing.
#include <functional>

#include "powerup_fixture.h"

namespace coil::test {

class PowerupSelection : public PowerupFixture {};

TEST_F(PowerupSelection, ButtonsSelectCancelAndRespectTheirGates) {
  // A row's setup runs after the match has started and before its taps, so it can change counts
  // and flags that the start has just filled in.
  struct Case {
    const char* name;
    std::function<void(PowerupSelection&)> before;
    std::vector<std::string> taps;
    // An empty string means that no selection was ever made; "NONE" is what a cancel leaves
    // behind. The two tell a tap that did nothing from a selection that was ended.
    std::string selectedPower;
    bool selected;
  };
  // Raises the flag directly, so the rows test the gate without playing a power-up through to its
  // effect.
  auto activated = [](PowerupSelection& t) { t.Manager()->isPowerupActivated = true; };
  const Case cases[] = {
      {"shield selects", {}, {"PowerShield"}, "Sheild", true},
      {"the last tap wins", {}, {"PowerShield", "PowerCatapult"}, "Catapult", true},
      {"a spent shield does nothing", [](PowerupSelection& t) { t.Manager()->shieldCount = 0; }, {"PowerShield"}, "",
       false},
      {"shield waits while a power-up is in force", activated, {"PowerShield"}, "", false},
      {"catapult waits while a power-up is in force", activated, {"PowerCatapult"}, "", false},
      {"swap waits while a power-up is in force", activated, {"PowerSwap"}, "", false},
      {"magnet does not wait for one", activated, {"PowerMagnet"}, "Magnet", true},
      {"cancel with nothing selected does nothing", {}, {"PowerCancel"}, "", false},
      {"cancel ends a selection", {}, {"PowerFreeze", "PowerCancel"}, "NONE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app for each row keeps spent counts, raised flags and selections from reaching the
    // next one.
    app.reset();
    Start({.players = 3, .powerups = {1, 3, 2}});
    // Swap and freeze are not in this loadout; show them to tap them all from one table.
    Manager()->powerSwap->SetActive(true);
    Manager()->powerFreeze->SetActive(true);
    // Rows without a setup hold an empty std::function, which throws when called, hence the check.
    if (c.before) c.before(*this);
    for (const std::string& tap : c.taps) Tap(tap);
    EXPECT_EQ(Manager()->selectedPower, c.selectedPower);
    EXPECT_EQ(Manager()->isPowerupSelected, c.selected);
  }
}

TEST_F(PowerupSelection, LooksFollowTheSelection) {
  Start({.players = 2});
  Tap("PowerShield");
  EXPECT_EQ(Look(Manager()->powerSheild), "Active");
  // One tap changes two looks: the new selection becomes active and the old one goes idle without
  // a cancel between them.
  Tap("PowerCatapult");
  EXPECT_EQ(Look(Manager()->powerSheild), "Idle");
  EXPECT_EQ(Look(Manager()->powerCatapult), "Active");
  Tap("PowerCancel");
  EXPECT_EQ(Look(Manager()->powerCatapult), "Idle");
}

TEST_F(PowerupSelection, OnlyTheLoadoutIsShownEveryCountStartsAtOne) {
  // Numbers 4 and 5 are swap and freeze, so shield and magnet stay hidden.
  Start({.players = 2, .powerups = {4, 5}});
  EXPECT_FALSE(Manager()->powerSheild->activeSelf());
  EXPECT_FALSE(Manager()->powerMagnet->activeSelf());
  EXPECT_TRUE(Manager()->powerSwap->activeSelf());
  EXPECT_TRUE(Manager()->powerFreeze->activeSelf());
  for (Text* count : Manager()->powerupCounts) EXPECT_EQ(count->text, "1");
  // One each for shield, magnet and boost, although this loadout contains neither shield nor
  // magnet: the counts do not depend on what is shown.
  EXPECT_EQ(Manager()->shieldCount + Manager()->magnetCount + Manager()->boostCount, 3);
}

TEST_F(PowerupSelection, ATargetedPowerupOffersTheSeatsAndLocksTheDiceUntilChosen) {
  Start({.players = 3, .powerups = {2, 4, 5}});
  // A seat counts as offered while its avatar's animator plays the "Offered" clip, so this reads
  // what the player sees and not a flag.
  auto offered = [&](int seat) {
    auto* panel = Manager()->playersDiceUI[seat]->GetComponent<PlayerController>();
    return panel->avatarObj->GetComponent<Animator>()->currentClip() == "Offered";
  };
  auto diceButton = [&] { return Dice(0).diceButton->GetComponent<Button>()->interactable; };
  Tap("PowerMagnet");
  EXPECT_TRUE(offered(1));
  EXPECT_TRUE(offered(2));
  // With a power-up selected and no target yet, a roll must wait; choosing seat 2 below unlocks
  // the die again.
  EXPECT_FALSE(diceButton());
  Target(2);
  EXPECT_FALSE(offered(1));
  EXPECT_TRUE(diceButton());
  // One choice leaves its mark on the die, on the target image and on the piece. Dropping the
  // target has to undo all three, as the checks after the next selection show.
  EXPECT_TRUE(Dice(2).isMagneticSelected);
  EXPECT_TRUE(Dice(2).targetImg->activeSelf());
  EXPECT_TRUE(Piece(2).isMagnetPower);

  // Another selection drops a target that has not taken effect.
  Tap("PowerFreeze");
  EXPECT_FALSE(Dice(2).isMagneticSelected);
  EXPECT_FALSE(Piece(2).isMagnetPower);
  EXPECT_FALSE(Dice(2).targetImg->activeSelf());
  EXPECT_TRUE(Manager()->selectedPlayers.empty());
}

TEST_F(PowerupSelection, TargetsAreRefusedByTheirGates) {
  struct Case {
    const char* name;
    // Null in the row that taps a seat with no power-up selected.
    const char* power;
    std::function<void(PowerupSelection&)> before;
  };
  const Case cases[] = {
      {"magnet on a finished piece", "PowerMagnet", [](PowerupSelection& t) { t.PlaceAt(1, 100); }},
      {"freeze on a finished piece", "PowerFreeze", [](PowerupSelection& t) { t.PlaceAt(1, 100); }},
      {"swap with a finished piece", "PowerSwap", [](PowerupSelection& t) { t.PlaceAt(1, 100); }},
      {"magnet on a frozen seat", "PowerMagnet", [](PowerupSelection& t) { t.Dice(1).isFreezeActivate = true; }},
      {"freeze on a seat held by a magnet", "PowerFreeze",
       [](PowerupSelection& t) { t.Dice(1).isMagneticActivate = true; }},
      {"swap with a frozen seat", "PowerSwap", [](PowerupSelection& t) { t.Dice(1).isFreezeActivate = true; }},
      {"swap with a magnet target", "PowerSwap", [](PowerupSelection& t) { t.Dice(1).isMagneticActivate = true; }},
      {"swap during a roll", "PowerSwap", [](PowerupSelection& t) { t.Manager()->isRolling = true; }},
      {"a target tap with nothing selected", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.reset();
    Start({.players = 3, .powerups = {2, 4, 5}});
    // Off the starting square, so a swap with seat 1 would show as a change of this piece's
    // square.
    PlaceAt(0, 10);
    // The power-up is selected before the setup changes the state. That way the selection itself
    // succeeds and it is the tap on the target that meets the gate; the other order could stop the
    // row earlier and prove nothing about targets.
    if (c.power) Tap(c.power);
    if (c.before) c.before(*this);
    Target(1);
    // Each row checks the marks of all three targeted power-ups, so a refusal that leaves
    // something half set is caught whichever power-up was tapped.
    EXPECT_FALSE(Dice(1).isMagneticSelected);
    EXPECT_FALSE(Dice(1).isFreezeSelected);
    EXPECT_FALSE(Piece(1).isMagnetPower);
    EXPECT_FALSE(Manager()->isSwapActive);
    EXPECT_TRUE(Manager()->selectedPlayers.empty());
    EXPECT_EQ(Piece(0).Square(), 10) << "no swap";
  }
}

}  // namespace coil::test

namespace coil::test {

// What a finger (or the window's mouse) reaches: taps by position, not by name, so nothing
// drawn over a control swallows them.
TEST_F(PowerupSelection, TapsByPositionReachTheButtonsAndTheOfferedAvatars) {
  Start({.players = 3, .powerups = {2}});
  // Looks up where the object is now and taps that point, then runs one frame so the tap is
  // handled before the next check. The object has to be on screen, since its position is read
  // without a null check.
  auto tapAt = [&](const char* name) {
    Vec3 at = app->world().FindObject(name)->transform().position();
    app->Tap({at.x, at.y});
    runner->Step();
  };
  tapAt("PowerMagnet");
  EXPECT_EQ(Manager()->selectedPower, "Magnet");
  tapAt("Avatar_2");
  EXPECT_TRUE(Dice(2).isMagneticSelected);
  tapAt("Avatar_0");
  EXPECT_FALSE(Dice(0).isMagneticSelected) << "the player's own seat takes no target tap";
  tapAt("PowerCancel");
  EXPECT_EQ(Manager()->selectedPower, "NONE");
}

}  // namespace coil::test
