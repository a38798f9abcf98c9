// The menu's part in an online match: the presentation every phone of the room runs, and the
// invitation to download the game.
#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "online/invitation.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "match/sound_manager.h"
#include "platform/multiplayer_service.h"
#include "platform/player_properties.h"
#include "frontend/match_hand_over.h"
#include "services/game_analytics.h"

namespace coil {

Routine MenuManager::BetAnimMultiplayer() {
  co_await EndOfFrame();
  // The record is in place before any wait: the master's load may reach this phone before its
  // own presentation has ended, and the match must not start here as an offline one.
  HandOver(false, {});
  Currency currency(app());
  currency.AddTotalCoins(-currency.currentCoinBet);
  GameAnalytics(app()).Resource(platform::ResourceFlow::Sink, "coins", static_cast<float>(currency.currentCoinBet),
                                "bet_amount", BoardName(static_cast<Boards>(selectedBoard)));
  PlaySfx(app(), Sfx::BET);
  SetBetIcon();
  if (betPanel) betPanel->SetActive(true);
  SocialPictures().Clear();
  platform::Multiplayer* service = MultiplayerOf(app());
  GameManager* manager = app().Instance<GameManager>();
  const int n = std::clamp(app().Shared<LudoController>().numberOfPlayers, 1, MAX_PLAYERS);
  std::vector<platform::Player> players = service ? service->PlayerList() : std::vector<platform::Player>{};
  for (std::size_t i = 0; i < players.size() && i < static_cast<std::size_t>(MAX_PLAYERS); ++i) {
    // The room's list order: the local player need not sit first.
    const platform::Player& player = players[i];
    if (!HasProperty(player.customProperties, PLAYER_NAME_KEY)) continue;
    if (manager && playerAvatars[i] && !manager->avatars.empty()) {
      playerAvatars[i]->sprite =
          manager->avatars[static_cast<std::size_t>(AvatarIndexOf(player, static_cast<int>(manager->avatars.size())))];
    }
    if (playerNames[i]) {
      playerNames[i]->text = player.isLocal ? "You" : TextProperty(player.customProperties, PLAYER_NAME_KEY);
    }
    if (std::string fbId = TextProperty(player.customProperties, FB_ID_KEY); !fbId.empty() && playerAvatars[i]) {
      SocialPictures().Ask(fbId, playerAvatars[i]);
    }
  }
  ShowSeats(n);
  if (modeName_txt) modeName_txt->text = BoardName(static_cast<Boards>(selectedBoard));
  ShowStakes(false, n);
  co_await WaitForSeconds(BET_SHOW_SECONDS);
  ShowStakes(true, n);
  co_await WaitForSeconds(POT_SHOW_SECONDS);
  if (service && service->IsMasterClient()) service->LoadLevel(GameManager::MATCH_SCENE);
}

void MenuManager::InvitePlayers() {
  Invitations& invitations = app().Shared<Invitations>();
  if (invitations.sheet) invitations.sheet->Open(GameInvitation(invitations.storeLink), [](platform::ShareResult) {});
}

}  // namespace coil
