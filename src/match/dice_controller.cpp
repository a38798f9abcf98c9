#include "match/dice_controller.h"

#include "frontend/bet_prizes.h"

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "rules/move_rules.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "online/network_manager.h"
#include "powerups/board_mode.h"
#include "powerups/re_roll_controller.h"

namespace coil {

void DiceController::Awake() {
  diceAnim = GetComponent<Animator>();
  if (diceAnim) diceAnim->Event("DiceResult").Add([this](int isPlayer) { DiceResult(isPlayer); }, Watcher());
}

bool DiceController::IsHumanPiece() const { return playerMovement && playerMovement->isPlayer; }

Image* DiceController::ButtonImage() const { return diceButton ? diceButton->GetComponent<Image>() : nullptr; }

void DiceController::SetDiceButtonInteractable(bool interactable) {
  if (Button* button = diceButton ? diceButton->GetComponent<Button>() : nullptr) button->interactable = interactable;
}

void DiceController::RollDiceButton() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager || manager->isGameOver || !playerMovement) return;
  const LudoController& ludo = app().Shared<LudoController>();
  BoardMode* board = app().Instance<BoardMode>();
  if (!manager->IsOfflineMatch()) {
    // The roll starts on every phone, this one too, when the server's draw of "Roll" comes back.
    PlayerMovement* local = manager->LocalPiece();
    NetworkManager* network = app().Instance<NetworkManager>();
    if (!local || !network || playerMovement != local || !diceCounter || local->playerId != ludo.whosTurn) return;
    if (manager->isRolling || playerMovement->isMoveAllow || (board && board->HazardRunning())) return;
    manager->isRolling = true;
    network->Draw("Roll", {{0, 6, "dice"}}, int32_t{local->playerId});
    return;
  }
  bool humansTurn = ludo.whosTurn >= 0 && ludo.whosTurn < static_cast<int>(manager->activePlayers.size()) &&
                    manager->activePlayers[ludo.whosTurn] == 0;
  if (!humansTurn || manager->isRolling || playerMovement->isMoveAllow) return;
  if (board && board->HazardRunning()) return;
  RollDice("Button");
}

void DiceController::RollDice(const std::string& /*dice*/) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager) return;
  PlaySfx(app(), Sfx::DICE_ROLL);
  if (diceCounter) {
    if (Image* image = ButtonImage()) image->fillAmount = 1;
    diceCounter = false;
    StopCoroutine(diceCoroutine);
  }
  if (IsHumanPiece()) StopCoroutine(rollCoroutine);
  bool offline = manager->IsOfflineMatch();
  if (offline) {
    if (IsHumanPiece() && manager->isPowerupSelected) manager->ActivatePowerup();
    if (IsHumanPiece() && manager->powerupObject) manager->powerupObject->SetActive(false);
  } else {
    if (manager->isPowerupSelected) manager->ActivatePowerup();
    if (manager->powerupObject) manager->powerupObject->SetActive(false);
  }
  manager->isRolling = true;
  if (diceAnim) {
    diceAnim->SetEnabled(true);
    diceAnim->SetTrigger("Dice");
  }
  SetDiceButtonInteractable(false);
  if (!IsHumanPiece() && manager->powerupObject) manager->powerupObject->SetActive(false);
}

void DiceController::DiceResult(int isPlayer) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager || !playerMovement) return;
  frozenAtRoll_ = isFreezeActivate;
  OpenRerollWindow(isPlayer);
  playerMovement->movingSpeed = 1;
  ApplyRoll(ReadFace());
  StartMove();
  playerMovement->samePos.clear();
  if (manager->AnyPowerInForce()) playerMovement->isPowerOnPlayerActive = true;
  manager->ResetEnemyPowerup();
}

void DiceController::OpenRerollWindow(int isPlayer) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!rollController) return;
  bool open = manager->IsOfflineMatch() ? (isPlayer == 0 && IsHumanPiece() && !rollController->reRollDone)
                                        : rollController->canStart;
  // A roll of the player's that opens no window moves at once (StartMove).
  if (IsHumanPiece()) rollController->reRollDone = !open;
  if (open) rollCoroutine = StartCoroutine(rollController->ReRollCountActivated(isFreezeActivate));
}

int DiceController::ReadFace() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  bool offline = manager->IsOfflineMatch();
  int face = (IsHumanPiece() && dicetemp >= 1) ? dicetemp : offline ? app().random().Range(0, 6, "dice") : dicetemp;
  if (diceAnim) diceAnim->SetEnabled(false);
  if (diceImage && face >= 0 && face < static_cast<int>(manager->diceSprites.size())) {
    diceImage->sprite = manager->diceSprites[face];
  }
  return face;
}

// The steps of the face, as the move rules decide them under the power-ups in force.
void DiceController::ApplyRoll(int face) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  PlayerMovement& piece = *playerMovement;
  FeedMatch(app(), RollEvent{piece.playerId, face});
  RollState roll{piece.currentBoardIndex, piece.totalWayPoint, manager->isCatapultActive, isFreezeActivate};
  RollSteps steps = StepsOfRoll(roll, face + 1);
  piece.moveForwardCount = steps.steps;
  piece.movingSpeed = steps.speed;
  if (roll.catapult) manager->CatapultRollRead();
  if (steps.releasesFreeze) {
    manager->ReleaseFreeze(*this);
    if (NetworkManager* network = manager->IsOfflineMatch() ? nullptr : app().Instance<NetworkManager>()) {
      network->Rpc("UnFreeze", platform::RpcTarget::OthersBuffered, int32_t{piece.playerId});
    }
  }
  if (steps.notPossible) app().log().Log("NotPossible");
}

// Others move at once; the player's move waits for the end of the re-roll window.
void DiceController::StartMove() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  PlayerMovement& piece = *playerMovement;
  bool human = IsHumanPiece();
  if (!human) {
    manager->isRolling = false;
    manager->isBotRolling = false;
    // Online every phone sets off when the mover's steps come ("RerollTimerFinished").
    if (manager->IsOfflineMatch()) FeedMatch(app(), WalkEvent{piece.playerId});
    piece.isMoveAllow = true;
  } else if (rollController && rollController->reRollDone) {
    manager->isRolling = false;
    rollController->reRollDone = false;
    // Online every phone moves the piece when its steps come back from the server.
    if (manager->IsOfflineMatch()) {
      FeedMatch(app(), WalkEvent{piece.playerId});
    piece.isMoveAllow = true;
    } else {
      rollController->ReportMove(frozenAtRoll_);
    }
  } else if (!rollController) {
    // A panel without a re-roll window moves at once rather than never.
    manager->isRolling = false;
    FeedMatch(app(), WalkEvent{piece.playerId});
    piece.isMoveAllow = true;
  }
  if (human && rollController) rollController->reRollDone = false;
}

void DiceController::StartDiceCountdown(float waitTime) {
  diceCounter = true;
  if (rollController && rollController->rollButton) rollController->rollButton->interactable = false;
  diceCoroutine = StartCoroutine(CountdownPlayerTurn(waitTime));
}

Routine DiceController::CountdownPlayerTurn(float waitTime) {
  double i = 0;
  double j = 0;
  // One frame's share of the wait and of the band's fill.
  auto count = [&](double dt) {
    i += waitTime > 0 ? dt / waitTime : 1;
    j += dt / FILL_SECONDS;
    if (Image* image = ButtonImage()) image->fillAmount = static_cast<float>(j);
  };
  count(app().time().deltaTime);
  co_await WaitCounting([&] { return i >= 1; }, count);
  RollDice();
}

void DiceController::GameFinished(int rank) {
  if (rankText) rankText->text = RankLabel(rank);
  LeaveGame();
}

void DiceController::LeaveGame() {
  hasLeft = true;
  if (leftPanel) leftPanel->SetActive(true);
  if (diceAnim) diceAnim->SetEnabled(false);
  if (playerMovement) playerMovement->gameObject().SetActive(false);
  if (connectingPanel) connectingPanel->SetActive(false);
  diceCounter = false;
  StopCoroutine(diceCoroutine);
  if (IsHumanPiece()) StopCoroutine(rollCoroutine);
}

void DiceController::ShowConnectingPanel(bool show) {
  if (connectingPanel) connectingPanel->SetActive(show);
}

}  // namespace coil
