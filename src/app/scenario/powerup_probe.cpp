/*
 * Reports the match's power-up state as JSON, combining the match manager's flags and counts, the
 * totals in the settings store, and details gathered for each seat. PowerupState is the entry
 * point and gives null unless a match scene with a manager is active. The helpers follow chains of
 * optional pointers from a seat or button to its animator, sprite or text, and a break in a chain
 * gives null, false, empty text or a left-out field instead of an error.
 */
#include "app/scenario/powerup_probe.h"

#include "app/scenario/game_probe.h"
#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "match/currency.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "match/re_roll_controller.h"

namespace coil::probe {

namespace {
// "look" is the name of the animator's current clip, which tells the button's visual state; a
// button without an animator gives empty text. Null means that the button itself is missing.
Json Look(GameObject* button) {
  if (!button) return nullptr;
  auto* animator = button->GetComponent<Animator>();
  return {{"shown", button->activeInHierarchy()}, {"look", animator ? animator->currentClip() : std::string()}};
}

// The sprite is taken from the piece's first child, not from the piece's own object. No child, or
// a child without a renderer, gives empty text.
std::string PieceSprite(const PlayerMovement& piece) {
  Transform* picture = piece.transform().childCount() > 0 ? piece.transform().GetChild(0) : nullptr;
  auto* renderer = picture ? picture->gameObject().GetComponent<SpriteRenderer>() : nullptr;
  return renderer ? renderer->sprite : std::string();
}

// A seat without dice gives null, which the caller still stores, so the position in "seats"
// remains the seat number.
Json Seat(const ManagerOfGame& match, int seat) {
  DiceController* dice = match.DiceAtSeat(seat);
  if (!dice) return nullptr;
  GameObject* panel = match.playersDiceUI[seat];
  auto* controller = panel ? panel->GetComponent<PlayerController>() : nullptr;
  // Goes from the seat's panel to its controller and on to the avatar's animator. Any missing link
  // leaves this null, and "offered" is then false.
  auto* avatar = controller && controller->avatarObj ? controller->avatarObj->GetComponent<Animator>() : nullptr;
  Json state = {{"isMagneticSelected", dice->isMagneticSelected},
                {"isFreezeSelected", dice->isFreezeSelected},
                {"isMagneticActivate", dice->isMagneticActivate},
                {"isFreezeActivate", dice->isFreezeActivate},
                {"targetShown", dice->targetImg && dice->targetImg->activeInHierarchy()},
                {"offered", avatar && avatar->currentClip() == "Offered"}};
  // Without a piece on the dice these two fields are left out altogether, not set to null, so a
  // reader has to allow for their absence.
  if (PlayerMovement* piece = dice->playerMovement) {
    state["isMagnetPower"] = piece->isMagnetPower;
    state["sprite"] = PieceSprite(*piece);
  }
  // Also left out when the seat has no re-roll controller. rerollOpen follows the button's
  // interactable flag alone and does not tell whether the button is visible.
  if (ReRollController* reroll = dice->rollController) {
    state["rerollPrice"] = reroll->gemIncrementer;
    state["rerollText"] = reroll->gemsCount ? Json(reroll->gemsCount->text) : Json(nullptr);
    state["rerollOpen"] = reroll->rollButton && reroll->rollButton->interactable;
  }
  return state;
}
}  // namespace

Json PowerupState(App& app) {
  // The scene check comes first, so the manager is looked up only inside a match scene.
  ManagerOfGame* match = InMatchScene(app) ? app.Instance<ManagerOfGame>() : nullptr;
  if (!match) return nullptr;
  // The match's own counters, separate from the stored totals in "stock" below. "catapult" is held
  // as boostCount here and as TOTAL_BOOSTS in the store; neither group has an entry for the
  // re-roll.
  Json counts = {{"shield", match->shieldCount},
                 {"magnet", match->magnetCount},
                 {"catapult", match->boostCount},
                 {"swap", match->swapCount},
                 {"freeze", match->freezeCount}};
  // Stored totals read straight from the store, so a dump creates no key.
  const SettingsStore& store = app.settings();
  Json stock = {{"shield", store.GetInt(Currency::TOTAL_SHIELDS, 0)},
                {"magnet", store.GetInt(Currency::TOTAL_MAGNETS, 0)},
                {"catapult", store.GetInt(Currency::TOTAL_BOOSTS, 0)},
                {"swap", store.GetInt(Currency::TOTAL_SWAPPINGS, 0)},
                {"freeze", store.GetInt(Currency::TOTAL_FREEZES, 0)}};
  Json countTexts = Json::array();
  // A missing text is kept as null so that the later entries do not shift and each index still
  // matches powerupCounts.
  for (Text* text : match->powerupCounts) countTexts.push_back(text ? Json(text->text) : Json(nullptr));
  Json selected = Json::array();
  // An empty slot becomes -1 instead of being skipped, which keeps the order and number of slots
  // as the match holds them.
  for (PlayerMovement* piece : match->selectedPlayers) selected.push_back(piece ? piece->playerId : -1);
  Json seats = Json::array();
  for (int seat = 0; seat < ManagerOfGame::MAX_PLAYERS; ++seat) seats.push_back(Seat(*match, seat));
  Json bots = Json::object();
  // JSON object keys are text, hence to_string: the list for seat 2 is under "2". Seats without an
  // entry in botPowerups do not appear.
  for (const auto& [seat, list] : match->botPowerups) bots[std::to_string(seat)] = list;
  return {{"panelShown", match->powerupObject && match->powerupObject->activeInHierarchy()},
          {"counts", counts},
          {"countTexts", countTexts},
          {"stock", stock},
          {"isPowerupSelected", match->isPowerupSelected},
          {"selectedPower", match->selectedPower},
          {"isPowerupActivated", match->isPowerupActivated},
          {"isShieldActive", match->isShieldActive},
          {"isCatapultActive", match->isCatapultActive},
          {"isMagnetActive", match->isMagnetActive},
          {"isFreezePowerup", match->isFreezePowerup},
          {"isSwapActive", match->isSwapActive},
          {"isRerollActive", match->isRerollActive},
          {"selectedPlayers", selected},
          {"buttons",
           {{"shield", Look(match->powerSheild)},
            {"magnet", Look(match->powerMagnet)},
            {"catapult", Look(match->powerCatapult)},
            {"swap", Look(match->powerSwap)},
            {"freeze", Look(match->powerFreeze)},
            {"reroll", Look(match->powerReroll)}}},
          {"seats", seats},
          {"botPowerups", bots}};
}

}  // namespace coil::probe
