/*
 * Keeps one manager alive across scene loads and drives it from Update, which looks for the
 * multiplayer service, returns to the home menu when asked, then runs either the online turn step
 * or a one-time offline setup. Initialized marks that setup as done: PrepareOfflineMatch clears it
 * for a new offline board, and FindHomeMenu clears it with other match state after GoHome.
 * GetNextTurn works out whose turn follows, passing over players who have left.
 */
#include "match/game_manager.h"

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "match/dice_controller.h"
#include "match/frontend_seams.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "platform/facebook_service.h"
#include "match/re_roll_controller.h"
#include "services/ads_manager.h"
#include "services/game_analytics.h"

namespace coil {

void GameManager::Awake() {
  app().screen().keepAwake = true;
  // The menu scene brings a fresh copy on every visit; the first one stays.
  if (GameManager* existing = app().Instance<GameManager>(); existing && existing != this) {
    // Start and Update test this flag, so a copy does no work in them even if they still run.
    // profile_ stays null in the copy, so only the registered instance can serve the profile
    // calls.
    duplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  app().SetInstance<GameManager>(this);
  world().DontDestroyOnLoad(gameObject());
  profile_ = std::make_unique<PlayerProfile>(app(), avatars);
  profile_->isSocialLoggedIn = [&fb = app().Shared<FacebookService>()] { return fb.IsLoggedIn(); };
}

void GameManager::Start() {
  if (duplicate_) return;
  GameAnalytics(app()).Initialize();
  PlayersInitialized = false;
  Initialized = false;
}

void GameManager::Update() {
  if (duplicate_) return;
  ListenToService();
  if (SearchHomeMenu) FindHomeMenu();
  bool inMatch = world().activeSceneBuildIndex() == MATCH_SCENE;
  if (inMatch && !DataTransferInfo.IsOffline) {
    OnlineUpdate();
  } else if (inMatch && !Initialized && DataTransferInfo.IsOffline) {
    FirstOfflineUpdate();
  }
}

void GameManager::FindHomeMenu() {
  // GoHome only raises SearchHomeMenu; this is retried each frame until the menu scene is active
  // and its controller is found. Until then the match state, departed_ included, stays as it was.
  if (world().activeSceneBuildIndex() != MENU_SCENE || !ShowHomeMenu(app())) return;
  done = false;
  Initialized = false;
  IsYourTurn = false;
  PlayersInitialized = false;
  DataTransferInfo.IsOffline = true;
  SearchHomeMenu = false;
  departed_.clear();
}

void GameManager::FirstOfflineUpdate() {
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  // Initialized stays false here, so the next Update tries again.
  if (!manager) return;
  ManagerOfGame = manager;
  for (int slot = 1; slot < coil::ManagerOfGame::MAX_PLAYERS; ++slot) {
    PlayerMovement* piece = manager->dicePlayers[slot];
    if (!piece) continue;
    piece->isPlayer = false;
    if (piece->diceController) piece->diceController->SetDiceButtonInteractable(false);
  }
  if (PlayerMovement* human = manager->dicePlayers[0]) {
    human->isPlayer = true;
    DisablePlayer(0);
    IsYourTurn = true;
    if (human->diceController && human->diceController->rollController) {
      human->diceController->rollController->canStart = true;
    }
  }
  Initialized = true;
  SoundManager* sound = app().Instance<SoundManager>();
  SyncMusicToggle(app(), sound && sound->muteMusic);
}

void GameManager::PrepareOfflineMatch() {
  Initialized = false;
  IsYourTurn = false;
}

void GameManager::DisablePlayer(int seat) {
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  if (!manager || seat < 0 || seat >= coil::ManagerOfGame::MAX_PLAYERS || !manager->playersDiceUI[seat]) return;
  auto* controller = manager->playersDiceUI[seat]->GetComponent<PlayerController>();
  if (!controller || !controller->avatarObj) return;
  if (auto* button = controller->avatarObj->GetComponent<Button>()) button->interactable = false;
  if (auto* animator = controller->avatarObj->GetComponent<Animator>()) animator->SetEnabled(false);
}

void GameManager::GoHome() {
  SearchHomeMenu = true;
  LeaveMatchView(app());
  if (AdsManager* ads = app().Instance<AdsManager>()) {
    ads->HideBanner();
    ads->ShowInterstitial();
  }
}

// Takes and returns player indexes, while dice are found by seat, hence the perspective lookup.
// With four players and `from` 3 it tries 0, 1, 2 and last 3 itself. Only hasLeft is tested, so a
// player who has finished but not left is still returned, as is one without dice.
int GameManager::GetNextTurn(int from) {
  const LudoController& ludo = app().Shared<LudoController>();
  coil::ManagerOfGame* manager = app().Instance<coil::ManagerOfGame>();
  // At least 1, so the modulo below never divides by zero.
  int players = std::max(ludo.numberOfPlayers, 1);
  int next = from;
  // Bounded: a room where everyone has left still returns a player.
  for (int tries = 0; tries < players; ++tries) {
    next = (next + 1) % players;
    DiceController* dice = manager ? manager->DiceAtSeat(manager->GetPerspectiveIndex(next)) : nullptr;
    if (!dice || !dice->hasLeft) return next;
  }
  return next;
}

}  // namespace coil
