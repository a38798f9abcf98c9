// A watcher takes in the match it missed all at once, from the room's buffered calls, and a
// player back from a drop the calls it missed. Run back to back they would skip what each one
// sets going here (a roll, a walk, a hazard), which the sender of the next one had seen end:
// so each waits, here, for what its sender waited for.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "online/network_manager.h"
#include "platform/multiplayer_service.h"
#include "powerups/board_mode.h"
#include "rules/match_recorder.h"

namespace coil {

namespace {

// A walk of its own, not a hazard's: those go on under a turn's hand-over.
bool Walking(const PlayerMovement& piece) {
  return piece.isMoveAllow && !piece.rattleAttack && !piece.isCobraAttack && !piece.isCobraIndex;
}

}  // namespace

bool NetworkManager::MayRunHere(const platform::RemoteCall& call) const {
  if (WatchingOnline(app()) && !WatcherMayRun(call)) return false;
  if (!managerOfGame) return true;
  // A turn is started once the board's hazards are still on the mover's phone, and a finish
  // told once the finisher's piece had stopped there.
  const BoardMode* board = app().Instance<BoardMode>();
  if (call.method == "StartDiceCountdown" && board && board->HazardRunning()) return false;
  if (call.method == "GameFinished" && std::any_of(managerOfGame->dicePlayers.begin(), managerOfGame->dicePlayers.end(),
                                                   [](const PlayerMovement* piece) { return piece && Walking(*piece); })) {
    return false;
  }
  // The master sent the attack when the move that made it due had ended on its screen; the
  // strike finds its pieces where they stand, so here too that move ends first.
  const bool attack = call.method.starts_with("SendCobraSnakes") || call.method.starts_with("SendRattleSnakes");
  if (!attack || app().Shared<MatchRecorder>().State().attackDue) return true;
  return std::none_of(managerOfGame->dicePlayers.begin(), managerOfGame->dicePlayers.end(),
                      [](const PlayerMovement* piece) { return piece && Walking(*piece); });
}

bool NetworkManager::WatcherMayRun(const platform::RemoteCall& call) const {
  if (!managerOfGame) return true;
  // Every call after a roll was sent once the die had shown its face, but for the power-ups
  // the roll itself put in force: their sender sent them as its die began to tumble.
  if (managerOfGame->isRolling) return call.method == "SheildPowerup" || call.method == "CatapultPowerup";
  // The end of a move, and the next turn's start, came once the piece had stopped.
  const bool afterMove = call.method == "ChangeTurn" || call.method == "GameFinished";
  const bool turnStart = call.method == "StartDiceCountdown";
  if (!afterMove && !turnStart) return true;
  for (const PlayerMovement* piece : managerOfGame->dicePlayers) {
    if (piece && Walking(*piece)) return false;
  }
  // A turn starts only once the board's hazards are still.
  const BoardMode* board = app().Instance<BoardMode>();
  return !(turnStart && board && board->HazardRunning());
}

void NetworkManager::ShowRosterToWatcher(const std::vector<int32_t>& ids) {
  const int shown = static_cast<int>(managerOfGame->activePlayers.size());
  int roster = 0;
  while (roster < ManagerOfGame::MAX_PLAYERS && roster < static_cast<int>(ids.size()) && ids[roster] != 0) ++roster;
  if (roster <= shown) return;
  app().Shared<LudoController>().numberOfPlayers = roster;
  // The rules start from the set-up at the first move, which comes after the roster.
  app().Shared<MatchRecorder>().Setup().players = roster;
  for (int i = shown; i < roster; ++i) {
    managerOfGame->activePlayers.push_back(i);
    if (GameObject* panel = managerOfGame->playersDiceUI[i]) panel->SetActive(true);
    if (PlayerMovement* piece = managerOfGame->dicePlayers[i]) piece->gameObject().SetActive(true);
  }
  // The pieces shown now start (on square 1) at the next update, before the moves that follow.
  if (endpoint_) endpoint_->HoldUntilNextDispatch();
}

void NetworkManager::TakeTargetsFromWatcher() {
  for (GameObject* panel : managerOfGame->playersDiceUI) {
    auto* controller = panel ? panel->GetComponent<PlayerController>() : nullptr;
    auto* avatar = controller && controller->avatarObj ? controller->avatarObj->GetComponent<Button>() : nullptr;
    if (avatar) avatar->interactable = false;
  }
}

bool NetworkManager::MarkGoneToWatcher() {
  platform::Multiplayer* service = MultiplayerOf(app());
  GameManager* gm = app().Instance<GameManager>();
  if (!service || !gm || !managerOfGame) return true;
  bool done = true;
  for (int i : managerOfGame->activePlayers) {
    const PlayerMovement* piece = managerOfGame->dicePlayers[i];
    const int actor = piece ? piece->multiplayerId : 0;
    if (actor == 0 || service->FindPlayer(actor)) continue;
    // Not earlier: the players saw it leave after its last call. Marked twice is marked once.
    if (service->CallsWaitingFrom(actor)) {
      done = false;
    } else {
      gm->OnPlayerLeftRoom(platform::Player{actor, false, {}});
    }
  }
  return done;
}

}  // namespace coil
