#include "match/ui_manager.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/match_mode.h"
#include "services/game_analytics.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "platform/multiplayer_service.h"
#include "powerups/board_mode.h"

namespace coil {

void UIManager::Awake() {
  app().SetInstance<UIManager>(this);
  RefreshTotals();
  SoundManager* sound = app().Instance<SoundManager>();
  SyncMusicToggle(sound && sound->muteMusic);
  if (vibrateToggle) vibrateToggle->sprite = app().settings().GetInt(VIBRATE_KEY, 1) == 1 ? toggleOn : toggleOff;
  for (RankBox& row : rankBoxes) {
    if (row.go) row.go->SetActive(false);
  }
  if (watchingBanner) watchingBanner->SetActive(WatchingOnline(app()));
  if (platform::Multiplayer* service = MultiplayerOf(app())) {
    registration_ = service->AddCallbackTarget(*this);
    leaveRoom = [this] {
      platform::Multiplayer* s = MultiplayerOf(app());
      return s && s->LeaveRoom();
    };
  }
}

void UIManager::RefreshTotals() {
  Currency currency(app());
  if (totalCoins_txt) totalCoins_txt->text = std::to_string(currency.TotalCoins());
  if (totalGems_txt) totalGems_txt->text = std::to_string(currency.TotalGems());
  if (resultsCoins_txt) resultsCoins_txt->text = std::to_string(currency.TotalCoins());
}

void UIManager::SyncMusicToggle(bool musicMuted) {
  isMuted = musicMuted;
  if (soundToggle) soundToggle->sprite = musicMuted ? toggleOff : toggleOn;
}

bool UIManager::IsOffline() const {
  GameManager* manager = app().Instance<GameManager>();
  return !manager || manager->DataTransferInfo.IsOffline;
}

// Only an offline match can stop the clock: online the others play on.
void UIManager::SetPaused(bool paused) {
  if (IsOffline()) app().time().timeScale = paused ? 0 : 1;
}

void UIManager::Settings_Button() {
  SetPaused(true);
  if (setting_Pop) setting_Pop->SetActive(true);
}

void UIManager::CloseSettings() {
  SetPaused(false);
  if (setting_Pop) setting_Pop->SetActive(false);
}

void UIManager::AskLeave() {
  if (leaveQuestion) {
    int stake = StakeAtRisk();
    leaveQuestion->text = stake > 0 ? "Leave the match? Your " + std::to_string(stake) + " coins are lost."
                                    : std::string("Leave the match?");
  }
  if (askLeavePanel) askLeavePanel->SetActive(true);
  SetPaused(true);
}

int UIManager::StakeAtRisk() const {
  if (resultsShown_ || WatchingOnline(app())) return 0;
  const ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  const PlayerMovement* local = manager ? manager->LocalPiece() : nullptr;
  // A finished player's prize is settled by the results, whatever happens after.
  if (local && std::find(manager->playerRanking.begin(), manager->playerRanking.end(), local->playerId) !=
                   manager->playerRanking.end()) {
    return 0;
  }
  return std::max(0, Currency(app()).currentCoinBet);
}

void UIManager::DontLeave() {
  if (askLeavePanel) askLeavePanel->SetActive(false);
  SetPaused(false);
}

// The match's sound switch is the menu's: all sound on or off, kept for the next start.
void UIManager::Sound_Btn() {
  SoundManager* sound = app().Instance<SoundManager>();
  if (!sound) return;
  sound->MuteMusic();
  SyncMusicToggle(sound->muteMusic);
}

void UIManager::Vibrate_btn() {
  int value = app().settings().GetInt(VIBRATE_KEY, 1) ^ 1;
  app().settings().SetInt(VIBRATE_KEY, value);
  if (vibrateToggle) vibrateToggle->sprite = value == 1 ? toggleOn : toggleOff;
}

void UIManager::LeaveToMenu() {
  app().time().timeScale = 1;
  world().LoadScene("MainMenu");
  if (GameManager* manager = app().Instance<GameManager>()) manager->GoHome();
}

void UIManager::Close_Button() {
  if (IsOffline()) {
    // Leaving by the dialog ends the match for the record, whatever kind it posed as.
    if (!endReported_) {
      endReported_ = true;
      GameAnalytics(app()).Design(GameEndedEvent("offline", app().Shared<LudoController>().numberOfPlayers));
    }
    LeaveToMenu();
    return;
  }
  LeaveOnlineMatch();
}

void UIManager::LeaveOnlineMatch() {
  ManagerOfGame* manager = app().Instance<ManagerOfGame>();
  GameManager* gm = app().Instance<GameManager>();
  platform::Multiplayer* service = MultiplayerOf(app());
  PlayerMovement* local = manager ? manager->LocalPiece() : nullptr;
  if (local && std::find(manager->playerRanking.begin(), manager->playerRanking.end(), local->playerId) !=
                   manager->playerRanking.end()) {
    manager->GameOver(local->playerId, local->playerId, "");  // finished already: the results instead
    return;
  }
  if (!service || !service->InRoom()) return;
  const LudoController& ludo = app().Shared<LudoController>();
  if (local && gm && ludo.whosTurn == local->playerId) {
    // At once, not at the end of the frame: the leave below goes out before that.
    BoardMode* board = app().Instance<BoardMode>();
    manager->SendChangeTurn(gm->GetNextTurn(local->playerId), local->playerId, local->transform().position(),
                            local->currentBoardIndex, board ? board->BoardTurn() : 0);
  }
  const bool watching = WatchingOnline(app());
  if (leaveRoom) leaveRoom();
  if (!endReported_ && !watching) {
    endReported_ = true;
    GameAnalytics(app()).Design(GameEndedEvent(MatchModeOf(app()), ludo.numberOfPlayers));
  }
}

void UIManager::GoHome_Button() {
  // Online the way home runs through leaving the room; a phone that is no longer in one (the
  // master removed it) goes home at once rather than staying stuck on the results.
  if (!IsOffline() && leaveRoom && leaveRoom()) return;
  LeaveToMenu();
}

void UIManager::OnLeftRoom() {
  world().LoadScene(GameManager::MENU_SCENE);
  if (GameManager* manager = app().Instance<GameManager>()) manager->GoHome();
}

void UIManager::Restart_Button() {
  // Online the room's match is over for everyone; a new one starts from the lobby.
  if (!IsOffline()) return;
  Currency currency(app());
  int bet = currency.currentCoinBet;
  if (bet <= 0) {
    RestartMatch();
    return;
  }
  // A new match at the same stake takes it again: the player says yes first.
  bool affordable = currency.TotalCoins() >= bet;
  if (restartQuestion) {
    restartQuestion->text = affordable ? "Play again for " + std::to_string(bet) + " coins?"
                                       : "You need " + std::to_string(bet) + " coins to play again.";
  }
  if (restartYesButton) restartYesButton->gameObject().SetActive(affordable);
  if (restartPopup) restartPopup->SetActive(true);
}

void UIManager::CancelRestart() {
  if (restartPopup) restartPopup->SetActive(false);
}

void UIManager::ConfirmRestart() {
  if (!IsOffline()) return;
  // Without taking the stake again the prize would be paid twice for a stake paid once.
  Currency currency(app());
  int bet = currency.currentCoinBet;
  if (bet > 0) {
    if (currency.TotalCoins() < bet) return;
    currency.AddTotalCoins(-bet);
    GameAnalytics(app()).Resource(platform::ResourceFlow::Sink, "coins", static_cast<float>(bet), "bet_amount",
                                  BoardName(app().Shared<LudoController>().boards));
  }
  RestartMatch();
}

void UIManager::RestartMatch() {
  if (restartPopup) restartPopup->SetActive(false);
  if (gameover_Panel) gameover_Panel->SetActive(false);
  app().time().timeScale = 1;
  world().LoadScene("MainScene");
}

}  // namespace coil
