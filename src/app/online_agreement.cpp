/*
 * Builds a Json snapshot of a running match and walks two snapshots in step to their first
 * mismatch. OnlineMatch takes one per phone as its turn count moves on and compares it with
 * another phone's for the same turn, so a field added here must by then be equal on both. Neither
 * function keeps state between calls.
 */
#include "app/online_agreement.h"

#include "engine/app/app.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"

namespace coil {

// Without a manager the result is a Json null, which OnlineMatch passes over as a turn with no
// state.
Json SharedMatchState(App& app) {
  ManagerOfGame* manager = app.Instance<ManagerOfGame>();
  if (!manager) return nullptr;
  Json state;
  state["whosTurn"] = app.Shared<LudoController>().whosTurn;
  state["randomBoard"] = manager->randomBoard;
  state["activePlayers"] = manager->activePlayers;
  state["playerRanking"] = manager->playerRanking;
  state["isGameOver"] = manager->isGameOver;
  Json pieces = Json::array();
  for (int i = 0; i < static_cast<int>(manager->activePlayers.size()); ++i) {
    PlayerMovement* piece = manager->dicePlayers[i];
    // Pieces are stored by player index but dice by seat, so the index is first turned into this
    // phone's seat.
    DiceController* dice = manager->DiceAtSeat(manager->GetPerspectiveIndex(i));
    // A skipped player leaves no gap: later entries move up.
    if (!piece || !dice) continue;
    pieces.push_back({{"square", piece->Square()},
                      {"multiplayerId", piece->multiplayerId},
                      {"isReachedEnd", piece->isReachedEnd},
                      {"isMagnetPower", piece->isMagnetPower},
                      {"hasLeft", dice->hasLeft},
                      {"isFreezeActivate", dice->isFreezeActivate},
                      {"isMagneticActivate", dice->isMagneticActivate}});
  }
  state["pieces"] = pieces;
  state["powerups"] = {{"isShieldActive", manager->isShieldActive},
                       {"isCatapultActive", manager->isCatapultActive},
                       {"isMagnetActive", manager->isMagnetActive},
                       {"isFreezePowerup", manager->isFreezePowerup}};
  // Without a board mode the key is absent, not null.
  if (BoardMode* board = app.Instance<BoardMode>()) {
    state["hazards"] = {{"isAbove2ndRow", board->IsAbove2ndRow()}, {"boardTurn", board->BoardTurn()},
                        {"startRattle", board->startRattle},     {"cobraEffecting", board->cobraEffecting},
                        {"puddlePos", board->puddlePos},         {"rowRandom", board->rowRandom},
                        {"columRandom", board->columRandom}};
  }
  return state;
}

std::optional<std::string> FirstDifference(const Json& a, const Json& b, const std::string& path) {
  auto join = [&](const std::string& key) { return path.empty() ? key : path + "." + key; };
  // A root mismatch has no key to name, so it is reported as ".".
  if (a.type() != b.type()) return path.empty() ? "." : path;
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!b.contains(it.key())) return join(it.key());
      if (auto d = FirstDifference(it.value(), b.at(it.key()), join(it.key()))) return d;
    }
    // The first pass walks a's keys only; this one finds those only b has.
    for (auto it = b.begin(); it != b.end(); ++it) {
      if (!a.contains(it.key())) return join(it.key());
    }
    return std::nullopt;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (auto d = FirstDifference(a[i], b[i], join(std::to_string(i)))) return d;
    }
    // With equal common elements, the first extra index is named: sizes 2 and 4 under "pieces"
    // give "pieces.2".
    if (a.size() != b.size()) return join(std::to_string(std::min(a.size(), b.size())));
    return std::nullopt;
  }
  if (a != b) return path.empty() ? "." : path;
  return std::nullopt;
}

}  // namespace coil
