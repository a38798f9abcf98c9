/*
 * Runs the short window after a dice roll in which the player may pay gems to roll again.
 * ReRollCountActivated opens the button, counts the time down and closes the window, then lets the
 * piece walk offline or reports the move online. ReRollDice takes the payment and rolls again. The
 * two share `pressed`: it stops a second purchase in the same window and, online, keeps the window
 * from reporting a roll that was replaced.
 */
#include "match/re_roll_controller.h"

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "rules/move_rules.h"
#include "match/ui_manager.h"
#include "match/match_sender.h"
#include "match/powerup_catalogue.h"
#include "services/game_analytics.h"

namespace coil {


// Puts the window in its closed look and sets the first price to 2 gems, over the field's default
// of 1; purchases then take it to 4, 8 and so on.
void ReRollController::Start() {
  if (rollButton) rollButton->interactable = false;
  if (backgroundImg) backgroundImg->SetActive(true);
  if (timerImage) timerImage->fillAmount = 0;
  gemIncrementer = 2;
  if (gemsCount) gemsCount->text = std::to_string(gemIncrementer);
}

Routine ReRollController::ReRollCountActivated() {
  // Cleared for each window, while the price is not: it carries over from earlier purchases.
  pressed = false;
  double t = 0;
  if (rollButton) rollButton->interactable = true;
  if (backgroundImg) backgroundImg->SetActive(false);
  auto count = [&](double dt) {
    t += dt;
    // The factor is 1 / REROLL_TIME: after 1 second the image is half full, after 2 it is full.
    // Change the two together.
    if (timerImage) timerImage->fillAmount = static_cast<float>(t * 0.5);
  };
  // Counts the current frame's time before the wait begins.
  count(app().time().deltaTime);
  co_await WaitCounting([&] { return t >= REROLL_TIME; }, count);
  CloseWindow();
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager || manager->IsOfflineMatch()) {
    if (playerController) {
      // The walk is fed to the match before the piece is allowed to move.
      FeedMatch(app(), WalkEvent{playerController->playerId});
      playerController->isMoveAllow = true;
    }
    co_return;
  }
  // A bought re-roll's own window reports; another phone's seat reports on its own phone.
  if (pressed || !playerController || !playerController->isPlayer) {
    canStart = false;
    co_return;
  }
  ReportMove();
}

void ReRollController::ReportMove() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  MatchSender* network = app().Instance<MatchSender>();
  if (!manager || !playerController || !diceController) return;
  PlayerMovement& piece = *playerController;
  const RollSteps& steps = diceController->RolledSteps();
  if (manager->isCatapultActive) {
    // The speed is taken from the roll before CatapultRollRead is told that the roll has been
    // read.
    piece.movingSpeed = steps.speed;
    manager->CatapultRollRead();
  }
  if (steps.releasesFreeze) {
    // Released directly on this phone, as the message below goes to the others only.
    manager->ReleaseFreeze(*diceController);
    if (network) network->Rpc("UnFreeze", platform::RpcTarget::OthersBuffered, int32_t{piece.playerId});
  }
  if (steps.notPossible) app().log().Log("NotPossible");
  // ArrangeSharedSquare only appends to this list, so without clearing it pieces from the last
  // shared square would stay in it.
  piece.samePos.clear();
  if (manager->AnyPowerInForce()) piece.isPowerOnPlayerActive = true;
  manager->ResetEnemyPowerup();
  if (network && manager->LocalPiece()) {
    network->Rpc("RerollTimerFinished", platform::RpcTarget::AllBufferedViaServer, int32_t{piece.playerId},
                 int32_t{steps.steps});
  }
}

void ReRollController::ReRollDice() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager || !playerController || !diceController) return;
  const bool offline = manager->IsOfflineMatch();
  PlayerMovement* local = offline ? nullptr : manager->LocalPiece();
  if (offline && (!playerController->isPlayer || app().Shared<LudoController>().whosTurn != 0 || pressed ||
                  diceController->diceCounter)) {
    return;
  }
  // Online: the local player's own seat, on turn, once per window.
  if (!offline && (!local || playerController != local || local->playerId != app().Shared<LudoController>().whosTurn ||
                   pressed)) {
    return;
  }
  Currency currency(app());
  int price = gemIncrementer;
  // Leaves before `pressed` is set: with 3 gems and a price of 4, nothing is charged and the
  // window stays unused.
  if (currency.TotalGems() < price) return;
  pressed = true;
  currency.AddTotalGems(-price);
  GameAnalytics(app()).Resource(platform::ResourceFlow::Sink, "gems", static_cast<float>(price), "dice_reroll",
                                "reroll_gems_" + std::to_string(price));
  // Doubled only after `price` was copied, so a purchase at 2 charges and records 2 while the
  // label moves on to 4.
  gemIncrementer *= 2;
  if (gemsCount) gemsCount->text = std::to_string(gemIncrementer);
  if (UIManager* ui = app().Instance<UIManager>()) ui->RefreshTotals();
  if (rollButton) rollButton->interactable = false;
  if (backgroundImg) backgroundImg->SetActive(true);
  if (timerImage) timerImage->fillAmount = 0;
  app().log().Log("ReRoll offline: " + std::string(offline ? "true" : "false"));
  if (offline) {
    FeedMatch(app(), RerollEvent{playerController->playerId});
    diceController->RollDice("ReRoll");
  } else if (MatchSender* network = app().Instance<MatchSender>()) {
    network->Draw("RollDice", {{0, 6, "dice"}}, int32_t{local->playerId});
  }
}

// Runs before ReportMove, so an active catapult is still flagged here and its sound plays as the
// window ends.
void ReRollController::CloseWindow() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (manager) manager->isRolling = false;
  if (rollButton) rollButton->interactable = false;
  if (backgroundImg) backgroundImg->SetActive(true);
  if (timerImage) timerImage->fillAmount = 0;
  if (manager && manager->isCatapultActive) PlaySfx(app(), Sfx::CATAPULT);
}

}  // namespace coil
