// Bots' power-ups in bot matches: a draw at the start of each bot turn, one entry of the bot's
// list per use, through the same flags as the player's.
#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "match/sound_manager.h"
#include "match/powerup_catalogue.h"

namespace coil {

using namespace powerup;

void ManagerOfGame::BotTurnPowerup(int seat) {
  int draw = app().random().Range(0, 100, "bot_power");
  auto it = botPowerups.find(seat);
  if (draw >= BOT_POWER_CHANCE || it == botPowerups.end() || it->second.empty()) return;
  std::vector<std::string>& list = it->second;
  int pick = app().random().Range(0, static_cast<int>(list.size()), "bot_power_pick");
  std::string power = list[pick];
  list.erase(list.begin() + pick);

  DiceController* own = DiceAtSeat(seat);
  if (power == BOT_SHIELD) {
    PutShieldInForce(own ? own->playerMovement : nullptr);
  } else if (power == BOT_BOOST) {
    PutCatapultInForce();
  } else if (power == BOT_MAGNET) {
    int players = std::min(app().Shared<LudoController>().numberOfPlayers, MAX_PLAYERS);
    if (players < 2) return;
    // Never its own seat, and, as for the player, never a piece that has finished: a pull on
    // a piece that never moves again would hold the power-up flag for the rest of the match.
    // An unfinished other piece always exists while a bot is on turn, or the match is over.
    auto refused = [&](int target) {
      DiceController* dice = DiceAtSeat(target);
      PlayerMovement* piece = dice ? dice->playerMovement : nullptr;
      return target == seat || !piece || piece->currentBoardIndex >= piece->totalWayPoint;
    };
    int target = seat;
    while (refused(target)) target = app().random().Range(0, players, "bot_magnet_target");
    DiceController* dice = DiceAtSeat(target);
    if (!dice || !dice->playerMovement) return;
    MarkMagnetTarget(*dice);
    isPowerupActivated = true;
    if (own) own->isMagneticSelected = true;
    botMagnetPending_ = true;
  }
}

}  // namespace coil
