/*
 * Names the current match from the GameManager's setup record and from whether a private room name
 * is set; with no GameManager the match counts as offline.
 */
#include "match/match_mode.h"

#include "engine/app/app.h"
#include "match/game_manager.h"
#include "match/private_room.h"
#include "services/game_analytics.h"

namespace coil {

std::string_view MatchModeOf(App& app) {
  GameManager* manager = app.Instance<GameManager>();
  bool offline = !manager || manager->DataTransferInfo.IsOffline;
  bool bot = manager && manager->DataTransferInfo.IsBotMatch;
  return MatchModeName(offline, bot, !app.Shared<PrivateRoom>().RoomName.empty());
}

}  // namespace coil
