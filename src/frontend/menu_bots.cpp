// The bot match staged when matchmaking finds nobody: bots appear to join the lobby one by one,
// then the match starts as an offline one against them.
#include "engine/app/app.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/player_profile.h"
#include "online/launcher.h"

namespace coil {

namespace {
constexpr float JOIN_MIN = 1, JOIN_MAX = 2;     // seconds between bots
constexpr float START_MIN = 0.5f, START_MAX = 1;  // seconds after the last bot
}  // namespace

void MenuManager::StartBotsMatch() {
  isBotMatch = true;
  isOffline = true;
  GameManager* manager = app().Instance<GameManager>();
  int avatarCount = manager ? static_cast<int>(manager->avatars.size()) : 1;
  int bots = std::max(app().Shared<LudoController>().numberOfPlayers - 1, 0);
  botNames.clear();
  botAvatars.clear();
  for (int i = 0; i < bots; ++i) {
    int number = app().random().Range(PlayerProfile::GUEST_NUMBER_MIN, PlayerProfile::GUEST_NUMBER_END, "bot_number");
    botNames.push_back("Guest_" + std::to_string(number));
    botAvatars.push_back(app().random().Range(0, std::max(avatarCount, 1), "bot_avatar"));
  }
  botGame_.Stop();
  botGame_ = StartCoroutine(StartBotGame());
}

void MenuManager::CancelBotMatch() {
  if (!botGame_) return;
  botGame_.Stop();
  ClearBots();
  isOffline = false;
}

Routine MenuManager::StartBotGame() {
  const int players = app().Shared<LudoController>().numberOfPlayers;
  for (std::size_t i = 0; i < botNames.size(); ++i) {
    co_await WaitForSeconds(app().random().Range(JOIN_MIN, JOIN_MAX, "bot_join"));
    if (launcher) launcher->AddBot(static_cast<int>(i) + 2, players, botAvatars[i], botNames[i]);
  }
  co_await WaitForSeconds(app().random().Range(START_MIN, START_MAX, "bot_start"));
  StartGame();
}

}  // namespace coil
