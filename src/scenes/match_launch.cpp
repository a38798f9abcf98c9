/*
 * Sets up a match from the chosen options: it fills the shared LudoController, builds a record of
 * players, bot names and avatars, charges the stake and hands the record over. With no GameManager
 * it logs an error and returns before any of this, so nothing is charged.
 */
#include "scenes/match_launch.h"

#include <algorithm>

#include "engine/app/app.h"
#include "frontend/loadout.h"
#include "match/frontend_seams.h"
#include "match/game_manager.h"
#include "match/ludo_controller.h"
#include "scenes/art_ids.h"
#include "scenes/bot_names.h"

namespace coil {

namespace {
// Entry 0 the player's own avatar, then a different one for each other player.
std::vector<std::string> OfflineAvatars(App& app, int players) {
  int own = app.settings().GetInt("avatar_id_v2", 0);
  if (own < 0 || own >= art::AVATAR_COUNT) own = 0;
  std::vector<int> others;
  for (int i = 0; i < art::AVATAR_COUNT; ++i) {
    if (i != own) others.push_back(i);
  }
  std::vector<std::string> avatars{art::AVATARS[own]};
  for (int k = 1; k < players && !others.empty(); ++k) {
    // Each pick is erased from the pool, so no avatar comes up twice. If the pool runs dry the
    // loop ends early and the list is shorter than the player count.
    int pick = app.random().Range(0, static_cast<int>(others.size()), "avatar");
    avatars.emplace_back(art::AVATARS[others[pick]]);
    others.erase(others.begin() + pick);
  }
  return avatars;
}
}  // namespace

void LaunchMatch(App& app, const MatchOptions& options) {
  GameManager* manager = app.Instance<GameManager>();
  if (!manager) {
    app.log().LogError("LaunchMatch: no GameManager; start the app with StartApp first");
    return;
  }
  LudoController& ludo = app.Shared<LudoController>();
  ludo.numberOfPlayers = options.players;
  ludo.boards = options.board;
  int seats = std::clamp(options.players, 2, 4);
  std::vector<std::string> botNames;
  // Player 0 is the human, so four seats need three bot names; outside a bot match the list stays
  // empty.
  if (options.botMatch) botNames = CompleteBotNames(options.botNames, seats - 1, app.random());
  DataTransferInfo record(true, ludo.numberOfPlayers, options.botMatch, botNames, OfflineAvatars(app, seats));
  ChargeStake(app, options.bet);
  // The menu's loadout, unless the caller (a tool's flags) chose the power-ups itself.
  std::vector<int> powerups = options.powerups.empty() ? app.Shared<LaunchedMatch>().powerups : options.powerups;
  HandOverMatch(app, std::move(record), {options.playerAuto, std::move(powerups), options.bet});
}

}  // namespace coil
