/*
 * Runs the paid re-roll window: a coroutine keeps the button usable until REROLL_TIME has passed
 * and then lets the piece walk, while a tap during that time pays gems and rolls the dice again.
 * The price sits in gemIncrementer and outlives each window, so it keeps rising from one purchase
 * to the next until Start resets it. The pressed flag is cleared when a window opens and set by a
 * purchase, which limits a window to one.
 */
#include "powerups/re_roll_controller.h"

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/currency.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "match/ui_manager.h"
#include "powerups/powerup_catalogue.h"
#include "services/game_analytics.h"

namespace coil {


void ReRollController::Start() {
  if (rollButton) rollButton->interactable = false;
  if (backgroundImg) backgroundImg->SetActive(true);
  if (timerImage) timerImage->fillAmount = 0;
  gemIncrementer = 2;
  if (gemsCount) gemsCount->text = std::to_string(gemIncrementer);
}

Routine ReRollController::ReRollCountActivated(bool /*isFreezeActive*/) {
  pressed = false;
  double t = 0;
  if (rollButton) rollButton->interactable = true;
  if (backgroundImg) backgroundImg->SetActive(false);
  while (t < REROLL_TIME) {
    t += app().time().deltaTime;
    if (timerImage) timerImage->fillAmount = static_cast<float>(t * 0.5);
    co_await NextFrame();
  }
  // The window closes first, so isRolling is already false by the time the piece may move.
  CloseWindow();
  // Online windows report their steps to the room; that arrives with online play.
  if (playerController) playerController->isMoveAllow = true;
}

void ReRollController::ReRollDice() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager || !playerController || !diceController) return;
  // Online purchases travel as "RollDice"; this is the offline purchase.
  if (!playerController->isPlayer || app().Shared<LudoController>().whosTurn != 0 || pressed ||
      diceController->diceCounter) {
    return;
  }
  Currency currency(app());
  // Kept apart from gemIncrementer, which doubles below, so the check, the charge and the
  // analytics all use one amount: 2 for the first purchase, then 4, then 8.
  int price = gemIncrementer;
  if (currency.TotalGems() < price) return;
  // Set before the dice roll again, so another tap in the same window is refused above.
  pressed = true;
  currency.AddTotalGems(-price);
  GameAnalytics(app()).Resource(platform::ResourceFlow::Sink, "gems", static_cast<float>(price), "dice_reroll",
                                "reroll_gems_" + std::to_string(price));
  gemIncrementer *= 2;
  if (gemsCount) gemsCount->text = std::to_string(gemIncrementer);
  if (UIManager* ui = app().Instance<UIManager>()) ui->RefreshTotals();
  if (rollButton) rollButton->interactable = false;
  if (backgroundImg) backgroundImg->SetActive(true);
  if (timerImage) timerImage->fillAmount = 0;
  app().log().Log("ReRoll offline: " + std::string(manager->IsOfflineMatch() ? "true" : "false"));
  diceController->RollDice("ReRoll");
}

void ReRollController::CloseWindow() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (manager) manager->isRolling = false;
  if (rollButton) rollButton->interactable = false;
  if (backgroundImg) backgroundImg->SetActive(true);
  if (timerImage) timerImage->fillAmount = 0;
  if (manager && manager->isCatapultActive) PlaySfx(app(), powerup::SFX_CATAPULT);
}

}  // namespace coil
