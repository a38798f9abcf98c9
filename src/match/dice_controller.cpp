/*
 * Carries one player's dice from a button press or an expired countdown to the start of the
 * piece's walk. RollDice starts the tumble; the animator's "DiceResult" event then leads to
 * DiceResult, which fixes the face, shows it, hands the steps to the piece and starts or postpones
 * the move. tumbling_ means this throw's face has not been read yet, resultDue_ that DiceResult
 * has still to run. Online, a press only asks for a server draw, and the face comes from dicetemp
 * instead of local randomness.
 */
#include "match/dice_controller.h"

#include "match/bet_prizes.h"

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
#include "match/match_sender.h"
#include "match/special_board.h"
#include "match/re_roll_controller.h"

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
  SpecialBoard* board = app().Instance<SpecialBoard>();
  if (!manager->IsOfflineMatch()) {
    // The roll starts on every phone, this one too, when the server's draw of "Roll" comes back.
    PlayerMovement* local = manager->LocalPiece();
    MatchSender* network = app().Instance<MatchSender>();
    // Online a press counts only for this phone's own piece, on its turn and while its countdown
    // runs.
    if (!local || !network || playerMovement != local || !diceCounter || local->playerId != ludo.whosTurn) return;
    if (manager->isRolling || playerMovement->isMoveAllow || (board && board->HazardRunning())) return;
    // Set before the reply arrives, so a second press in the meantime does not ask for another
    // draw.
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
  // A countdown left running would throw the dice a second time for the same turn.
  if (diceCounter) {
    if (Image* image = ButtonImage()) image->fillAmount = 1;
    diceCounter = false;
    StopCoroutine(diceCoroutine);
  }
  if (IsHumanPiece()) StopCoroutine(rollCoroutine);
  bool offline = manager->IsOfflineMatch();
  if (offline) {
    // A selected power-up is activated before the tumble starts, and so before ReadRoll asks the
    // rules for the steps.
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
  tumbling_ = true;
  resultDue_ = true;
}

// Finishes a throw whose animation event has not come yet. Pieces other than the human's get the
// whole DiceResult; for the human's only the face is read, and the move is left to the event. With
// nothing pending it does nothing.
void DiceController::SettleRoll() {
  if (resultDue_ && !IsHumanPiece()) {
    DiceResult(0);
    return;
  }
  if (tumbling_) ReadRoll(dicetemp);
}

// Feeds the face to the match and keeps the roll that comes back. Clearing tumbling_ stops
// DiceResult from feeding the same throw again when SettleRoll got here first.
void DiceController::ReadRoll(int face) {
  if (!playerMovement) return;
  tumbling_ = false;
  face_ = face;
  roll_ = FeedMatch(app(), RollEvent{playerMovement->playerId, face_}).roll;
}

// resultDue_ drops first, so SettleRoll does not run this again for the same throw. The face has
// to be read before it is shown or applied, and ApplyRoll has to set the step count before
// StartMove lets the piece walk.
void DiceController::DiceResult(int isPlayer) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!manager || !playerMovement) return;
  resultDue_ = false;
  const bool window = OpenRerollWindow(isPlayer);
  playerMovement->movingSpeed = 1;
  // Offline the face is drawn when the dice stops; online the call that threw it chose it.
  if (tumbling_) ReadRoll(manager->IsOfflineMatch() ? app().random().Range(0, 6, "dice") : dicetemp);
  ShowFace();
  ApplyRoll();
  StartMove(window);
  playerMovement->samePos.clear();
  if (manager->AnyPowerInForce()) playerMovement->isPowerOnPlayerActive = true;
  manager->ResetEnemyPowerup();
}

// Offline the window opens only for the human's piece and an event value of 0; online canStart
// decides.
bool DiceController::OpenRerollWindow(int isPlayer) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (!rollController) return false;
  bool open = manager->IsOfflineMatch() ? (isPlayer == 0 && IsHumanPiece()) : rollController->canStart;
  if (open) rollCoroutine = StartCoroutine(rollController->ReRollCountActivated());
  return open;
}

void DiceController::ShowFace() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  if (diceAnim) diceAnim->SetEnabled(false);
  // face_ indexes the sprites directly; outside the list the old picture stays, though the roll
  // still counts.
  if (diceImage && face_ >= 0 && face_ < static_cast<int>(manager->diceSprites.size())) {
    diceImage->sprite = manager->diceSprites[face_];
  }
}

// The steps the rules made of the face, under the power-ups in force.
void DiceController::ApplyRoll() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  PlayerMovement& piece = *playerMovement;
  piece.moveForwardCount = roll_.steps;
  piece.movingSpeed = roll_.speed;
  if (manager->isCatapultActive) manager->CatapultRollRead();
  if (roll_.releasesFreeze) {
    manager->ReleaseFreeze(*this);
    // With no online sender the release stays on this phone.
    if (MatchSender* network = manager->OnlineSender()) {
      network->Rpc("UnFreeze", platform::RpcTarget::OthersBuffered, int32_t{piece.playerId});
    }
  }
  if (roll_.notPossible) app().log().Log("NotPossible");
}

// Others move at once; the player's move waits for the end of the re-roll window it opened.
void DiceController::StartMove(bool window) {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  PlayerMovement& piece = *playerMovement;
  const bool human = IsHumanPiece();
  // Returning here leaves isRolling set, so RollDiceButton refuses a new throw while the window is
  // open.
  if (human && rollController && window) return;
  manager->isRolling = false;
  if (!human) manager->isBotRolling = false;
  const bool offline = manager->IsOfflineMatch();
  // Online the player's piece moves when its steps come back from the server, and every phone
  // sets another's walk off when the mover's steps come ("RerollTimerFinished"). A panel without
  // a re-roll window moves at once rather than never.
  if (human && rollController && !offline) {
    rollController->ReportMove();
    return;
  }
  if (offline || human) FeedMatch(app(), WalkEvent{piece.playerId});
  piece.isMoveAllow = true;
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
    // i is the share of the wait that has passed: with waitTime 10, a frame of 0.5 s adds 0.05. A
    // wait of zero or less is over at once. j is paced by FILL_SECONDS instead, so the band's fill
    // does not follow waitTime.
    i += waitTime > 0 ? dt / waitTime : 1;
    j += dt / FILL_SECONDS;
    if (Image* image = ButtonImage()) image->fillAmount = static_cast<float>(j);
  };
  count(app().time().deltaTime);
  co_await WaitCounting([&] { return i >= 1; }, count);
  RollDice();
}

// A finished player is shut down just like one who left, hasLeft included, with the rank label
// added.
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
  // Otherwise the countdown would run out and throw the dice for a player who is no longer in the
  // match.
  StopCoroutine(diceCoroutine);
  if (IsHumanPiece()) StopCoroutine(rollCoroutine);
}

void DiceController::ShowConnectingPanel(bool show) {
  if (connectingPanel) connectingPanel->SetActive(show);
}

}  // namespace coil
