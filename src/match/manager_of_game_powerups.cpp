// Power-up selection on the panel, the offer of target seats and the hand-off at the roll.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "match/match_sender.h"
#include "match/powerup_catalogue.h"
#include "services/game_analytics.h"

namespace coil {

using namespace powerup;

// A null button or one without an Animator is ignored, so callers can pass the panel's pointers
// unchecked.
void powerup::Fire(GameObject* button, const char* trigger) {
  if (Animator* animator = button ? button->GetComponent<Animator>() : nullptr) animator->SetTrigger(trigger);
}

namespace {
// The look of the five loadout buttons: `selected` shows "Activate", the others "Disable".
void ShowSelected(ManagerOfGame& m, GameObject* selected) {
  // The selected button is left out so that it does not get "Disable" and "Activate" in the same
  // frame.
  for (GameObject* button : {m.powerSheild, m.powerCatapult, m.powerMagnet, m.powerFreeze, m.powerSwap}) {
    if (button != selected) Fire(button, DISABLE);
  }
  Fire(selected, ACTIVATE);
}

// Any missing link on the way from panel to avatar, or a disabled animator, gives null. `seat`
// must be a valid index into playersDiceUI; the callers cap their loops at MAX_PLAYERS.
Animator* AvatarAnimator(ManagerOfGame& m, int seat) {
  GameObject* panel = m.playersDiceUI[seat];
  auto* controller = panel ? panel->GetComponent<PlayerController>() : nullptr;
  GameObject* avatar = controller ? controller->avatarObj : nullptr;
  Animator* animator = avatar ? avatar->GetComponent<Animator>() : nullptr;
  return animator && animator->enabled() ? animator : nullptr;
}

// Loadout ids start at 1 and the arrays at 0, so id 3 writes to slot 2.
void ShowCount(ManagerOfGame& m, int id, int count) {
  if (Text* text = m.powerupCounts[id - 1]) text->text = std::to_string(count);
}

// The selection half of the panel's buttons; targeted power-ups offer the seats.
void Select(ManagerOfGame& m, std::string_view name, GameObject* button, bool offerTargets) {
  // The old marks must go first: ChooseEnemyForPowerup passes over seats that are still marked, so
  // a target chosen for the previous power-up would not be offered again.
  m.RefreshTargets();
  if (offerTargets) m.ChooseEnemyForPowerup();
  m.isPowerupSelected = true;
  m.selectedPower = name;
  ShowSelected(m, button);
}

}  // namespace

// Offline the local player is whoever sits at seat 0; online it is the first piece flagged
// isPlayer. Null when there is none, which callers have to expect.
PlayerMovement* ManagerOfGame::OwnPiece() const {
  if (IsOfflineMatch()) {
    DiceController* dice = DiceAtSeat(0);
    return dice ? dice->playerMovement : nullptr;
  }
  for (PlayerMovement* piece : dicePlayers) {
    if (piece && piece->isPlayer) return piece;
  }
  return nullptr;
}

void ManagerOfGame::SpendPowerup(int id) {
  // The order here is that of the loadout ids, not that of the member declarations: id 2 is the
  // magnet and id 3 the boost. InitPowers has the same table, and the two must stay alike.
  int* counts[LOADOUT_SIZE] = {&shieldCount, &magnetCount, &boostCount, &swapCount, &freezeCount};
  *counts[id - 1] = 0;
  // A use the stock cannot pay (a loadout kept by a restart) must not run the stock into debt.
  Currency currency(app());
  if (currency.Stock(id) > 0) currency.AddStock(id, -1);
  GameAnalytics(app()).Design(PowerupUsedEvent(id));
  ShowCount(*this, id, 0);
}

void ManagerOfGame::InitPowers() {
  // One use of each kind per match, however large the stock is. The loop below takes it back for
  // chosen kinds that are out of stock.
  shieldCount = boostCount = magnetCount = freezeCount = swapCount = 1;
  int* counts[LOADOUT_SIZE] = {&shieldCount, &magnetCount, &boostCount, &swapCount, &freezeCount};
  Currency currency(app());
  std::vector<int> offered;
  for (int id : addedPowerups) {
    // Checked before the id is used as an index; an id outside the range would reach past the
    // counts and the buttons.
    if (id < 1 || id > LOADOUT_SIZE) continue;
    // The loadout outlives a match (Restart keeps it): a kind whose stock ran out is not offered.
    if (currency.Stock(id) < 1) {
      *counts[id - 1] = 0;
      continue;
    }
    offered.push_back(id);
    if (allPowerups[id - 1]) allPowerups[id - 1]->SetActive(true);
  }
  // Offline only: online each phone has its own, and the logs of one match are the same.
  if (IsOfflineMatch()) app().Shared<MatchRecorder>().SetLoadout(std::move(offered));
  // Comes last so that the labels show the counts after the stock check, including the kinds set
  // to 0.
  for (int id = 1; id <= LOADOUT_SIZE; ++id) ShowCount(*this, id, *counts[id - 1]);
}

// Works in two steps. A press on the panel selects the shield; a later call with `ready`, made by
// ActivatePowerup while it is still selected, spends it and puts it in force. Nothing happens
// while isPowerupActivated is set or once the use is gone.
void ManagerOfGame::SheildPowerup(bool ready) {
  if (isPowerupActivated || shieldCount <= 0) return;
  ResetEnemyPowerup();
  if (selectedPower == SHIELD && ready) {
    SpendPowerup(SHIELD_ID);
    PutShieldInForce(OwnPiece());
    // The other phones put it in force from the message, before this roll reaches them.
    MatchSender* network = IsOfflineMatch() ? nullptr : app().Instance<MatchSender>();
    if (network && LocalPiece()) {
      // The player index tells the other phones which piece to show with the shield.
      network->Rpc("SheildPowerup", platform::RpcTarget::OthersBuffered, int32_t{LocalPiece()->playerId});
    }
    return;
  }
  Select(*this, SHIELD, powerSheild, false);
}

void ManagerOfGame::CatapultPowerup(bool ready) {
  if (isPowerupActivated || boostCount <= 0) return;
  ResetEnemyPowerup();
  if (selectedPower == CATAPULT && ready) {
    SpendPowerup(CATAPULT_ID);
    PutCatapultInForce();
    if (MatchSender* network = IsOfflineMatch() ? nullptr : app().Instance<MatchSender>()) {
      // No player is sent, since the catapult is a flag of the match and not a mark on a piece.
      network->Rpc("CatapultPowerup", platform::RpcTarget::OthersBuffered);
    }
    return;
  }
  Select(*this, CATAPULT, powerCatapult, false);
}

// Selecting only offers the seats; MarkMagnetTarget records the choice. The call with `ready` then
// turns the marks into active ones.
void ManagerOfGame::MangnetPowerup(bool ready) {
  if (magnetCount <= 0) return;
  if (selectedPower == MAGNET && ready) {
    SpendPowerup(MAGNET_ID);
    FeedMatch(app(), PowerEvent{PowerChange::MagnetOn, PlayerOnTurn()});
    isMagnetActive = true;
    selectedPower = NONE;
    for (PlayerMovement* piece : selectedPlayers) {
      if (DiceController* dice = piece->diceController) {
        // selectedPlayers holds freeze targets as well, so only pieces marked for the magnet are
        // activated. Clearing the mark also keeps ActivatePowerup from handling the same target
        // again.
        if (dice->isMagneticSelected) dice->isMagneticActivate = true;
        dice->isMagneticSelected = false;
      }
    }
    isPowerupSelected = false;
    return;
  }
  Select(*this, MAGNET, powerMagnet, true);
}

void ManagerOfGame::FreezePowerup(bool ready) {
  if (freezeCount <= 0) return;
  if (selectedPower == FREEZE && ready) {
    PlaySfx(app(), Sfx::FREEZE);
    SpendPowerup(FREEZE_ID);
    FeedMatch(app(), PowerEvent{PowerChange::FreezeOn, PlayerOnTurn()});
    isFreezePowerup = true;
    selectedPower = NONE;
    for (PlayerMovement* piece : selectedPlayers) {
      DiceController* dice = piece->diceController;
      if (!dice) continue;
      // Reported only on the change from selected to frozen. A piece that was frozen before gets
      // its look again below, but no second event.
      if (dice->isFreezeSelected && !dice->isFreezeActivate) {
        FeedMatch(app(), PowerEvent{PowerChange::Frozen, PlayerOnTurn(), piece->playerId});
      }
      if (dice->isFreezeSelected) dice->isFreezeActivate = true;
      dice->isFreezeSelected = false;
      if (dice->isFreezeActivate) piece->SetPieceFreeze();
    }
    isPowerupSelected = false;
    return;
  }
  Select(*this, FREEZE, powerFreeze, true);
}

// `ready` is not used: a swap is not put in force at the roll but as soon as a target is picked,
// through SwapWithTarget.
void ManagerOfGame::SwapPowerup(bool /*ready*/) {
  if (isPowerupActivated || swapCount <= 0) return;
  ChooseEnemyForPowerup();
  PlayerMovement* own = OwnPiece();
  if (!own) {
    RefreshTargets();
    return;
  }
  // The swap can be selected only while the player's own piece is not allowed to move.
  if (!own->isMoveAllow) {
    isPowerupSelected = true;
    selectedPower = SWAP;
    ShowSelected(*this, powerSwap);
  }
  RefreshTargets();
}

// Only raises the flag; no count or stock is touched here. EndMovePowerups lowers it again after
// the move.
void ManagerOfGame::ReRollPowerup() {
  FeedMatch(app(), PowerEvent{PowerChange::RerollOn, PlayerOnTurn()});
  isRerollActive = true;
  Fire(powerReroll, ACTIVATE);
}

void ManagerOfGame::DeactivatePowerup() {
  // Applies to a choice not yet in force. Activation clears isPowerupSelected, so a power-up
  // already working is not cancelled here.
  if (!isPowerupSelected) return;
  ResetEnemyPowerup();
  isPowerupSelected = false;
  selectedPower = NONE;
  for (GameObject* button : {powerSwap, powerSheild, powerCatapult, powerFreeze, powerMagnet}) Fire(button, DISABLE);
  RefreshTargets();
}

// Shield and catapult are found by the selected name, magnet and freeze by the marks on their
// targets. That is why those two names are let through without a log entry and dealt with in the
// loop.
void ManagerOfGame::ActivatePowerup() {
  if (selectedPower == SHIELD) {
    SheildPowerup(true);
  } else if (selectedPower == CATAPULT) {
    CatapultPowerup(true);
  } else if (selectedPower != MAGNET && selectedPower != FREEZE) {
    app().log().Log("PowerNameError!");
  }
  // A copy: activation rewrites the targets' flags, not the list, but stay safe.
  std::vector<PlayerMovement*> targets = selectedPlayers;
  for (PlayerMovement* piece : targets) {
    DiceController* dice = piece->diceController;
    if (!dice) continue;
    if (dice->isMagneticSelected) {
      // The name is set again because MangnetPowerup activates only when it matches; otherwise it
      // would merely select. An earlier activation in this loop may have reset it to NONE. The
      // freeze branch does the same.
      selectedPower = std::string(MAGNET);
      MangnetPowerup(true);
    } else if (dice->isFreezeSelected) {
      selectedPower = std::string(FREEZE);
      FreezePowerup(true);
    }
  }
}

void ManagerOfGame::ChooseEnemyForPowerup() {
  PlayerMovement* own = OwnPiece();
  // The player's dice is locked while the seats are on offer, and ResetEnemyPowerup unlocks it. A
  // path that offers seats without reaching that call would leave the player unable to roll.
  if (own && own->diceController) own->diceController->SetDiceButtonInteractable(false);
  int seats = std::min(app().Shared<LudoController>().numberOfPlayers, MAX_PLAYERS);
  for (int seat = 0; seat < seats; ++seat) {
    DiceController* dice = DiceAtSeat(seat);
    // Seats that are already marked or under a magnet or freeze do not pop up as targets.
    if (!dice || dice->isFreezeSelected || dice->isMagneticSelected || dice->isMagneticActivate ||
        dice->isFreezeActivate) {
      continue;
    }
    if (Animator* avatar = AvatarAnimator(*this, seat)) avatar->SetTrigger(POP);
  }
}

// Undoes the display of ChooseEnemyForPowerup and unlocks the dice. The marks on the targets stay;
// removing those is the work of RefreshTargets.
void ManagerOfGame::ResetEnemyPowerup() {
  PlayerMovement* own = OwnPiece();
  if (own && own->diceController) own->diceController->SetDiceButtonInteractable(true);
  int seats = std::min(app().Shared<LudoController>().numberOfPlayers, MAX_PLAYERS);
  for (int seat = 0; seat < seats; ++seat) {
    if (Animator* avatar = AvatarAnimator(*this, seat)) avatar->SetTrigger(UNPOP);
  }
}

void ManagerOfGame::RefreshTargets() {
  for (int seat = 0; seat < MAX_PLAYERS; ++seat) {
    DiceController* dice = DiceAtSeat(seat);
    PlayerMovement* piece = dice ? dice->playerMovement : nullptr;
    // Marks already in force are kept, and so is the local player's own seat. Only choices that
    // can still be changed are cleared.
    if (!dice || dice->isFreezeActivate || dice->isMagneticActivate || (piece && piece->isPlayer)) continue;
    if (piece) {
      // A bot's magnet dropped before its target moved would otherwise leave the power-up
      // flag set for the rest of the match, locking the player's shield, catapult and swap.
      if (piece->isMagnetPower && botMagnetPending_) {
        botMagnetPending_ = false;
        isPowerupActivated = false;
      }
      std::erase(selectedPlayers, piece);
      // Must be read before the flag is cleared on the next line, so that the event goes out only
      // for a mark that was really set.
      if (piece->isMagnetPower) FeedMatch(app(), PowerEvent{PowerChange::MagnetUnmark, PlayerOnTurn(), piece->playerId});
      piece->isMagnetPower = false;
    }
    dice->isFreezeSelected = dice->isMagneticSelected = false;
    if (dice->targetImg) dice->targetImg->SetActive(false);
  }
}

// Adds targets of the magnet as well as the freeze. Null is dropped here, which lets the loops
// over selectedPlayers use the pieces unchecked. Duplicates are not looked for; the marking
// functions call RefreshTargets first, which removes an earlier entry.
void ManagerOfGame::FreezeOnPlay(PlayerMovement* piece) {
  if (piece) selectedPlayers.push_back(piece);
}

void ManagerOfGame::PutShieldInForce(PlayerMovement* piece) {
  ResetEnemyPowerup();
  PlaySfx(app(), Sfx::SHIELD);
  FeedMatch(app(), PowerEvent{PowerChange::ShieldOn, PlayerOnTurn()});
  isShieldActive = true;
  // Without a piece the shield is still in force, just not shown on the board.
  if (piece) piece->SetPieceSheild();
  selectedPower = NONE;
  // Bars shield, catapult and swap from the panel until the shield ends, in ShieldStoppedDescent
  // or EndMovePowerups.
  isPowerupActivated = true;
  isPowerupSelected = false;
}

void ManagerOfGame::PutCatapultInForce() {
  ResetEnemyPowerup();
  FeedMatch(app(), PowerEvent{PowerChange::CatapultOn, PlayerOnTurn()});
  isCatapultActive = true;
  selectedPower = NONE;
  isPowerupActivated = true;
  isPowerupSelected = false;
}

void ManagerOfGame::MarkMagnetTarget(DiceController& target) {
  // Has to run before the new mark is set, or it would wipe that mark too. It also drops an
  // earlier choice, so picking another seat moves the mark instead of adding one.
  RefreshTargets();
  if (target.targetImg) target.targetImg->SetActive(true);
  ResetEnemyPowerup();
  if (target.playerMovement) {
    FeedMatch(app(), PowerEvent{PowerChange::MagnetMark, PlayerOnTurn(), target.playerMovement->playerId});
    // EndMovePowerups looks at this flag on the piece to end the magnet once the target has moved.
    target.playerMovement->isMagnetPower = true;
  }
  target.isFreezeSelected = false;
  target.isMagneticSelected = true;
  FreezeOnPlay(target.playerMovement);
  Fire(powerMagnet, DISABLE);
}

// Unlike the magnet, a freeze mark sends no event; FreezePowerup reports the freeze when it comes
// into force.
void ManagerOfGame::MarkFreezeTarget(DiceController& target) {
  RefreshTargets();
  if (target.targetImg) target.targetImg->SetActive(true);
  target.isFreezeSelected = true;
  target.isMagneticSelected = false;
  ResetEnemyPowerup();
  FreezeOnPlay(target.playerMovement);
  Fire(powerFreeze, DISABLE);
}

void ManagerOfGame::SwapWithTarget(DiceController& target, PlayerMovement* chooser) {
  FeedMatch(app(), PowerEvent{PowerChange::SwapOn, PlayerOnTurn()});
  // EndSwapIfArrived needs this flag and isPowerupActivated both set to finish the swap once
  // neither piece is sliding.
  isSwapActive = true;
  isPowerupActivated = true;
  Fire(powerSwap, DISABLE);
  if (target.targetImg) target.targetImg->SetActive(true);
  ResetEnemyPowerup();
  if (!target.playerMovement) return;
  // Offline the target piece starts it, and only when it stands still.
  if (IsOfflineMatch()) {
    target.playerMovement->SwapeWithPlayer();
  } else {
    // Online the chooser has to be passed in, because the swap may have been started on another
    // phone and OwnPiece would name the wrong piece.
    SwapePlayers(target.playerMovement, chooser);
  }
}

}  // namespace coil
