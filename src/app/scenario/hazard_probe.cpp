/*
 * Collects the state of the special boards into one JSON object for the state dump. It starts from
 * the scene's BoardMode, adds flags from the match's pieces, and reads the camera shake from the
 * world. Optional objects are checked before use, so a board that lacks some of them still gives a
 * full set of keys.
 */
#include "app/scenario/hazard_probe.h"

#include "app/scenario/game_probe.h"
#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/render/sprite_renderer.h"
#include "match/manager_of_game.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"
#include "match/camera_shake.h"
#include "powerups/cobra_controller.h"

namespace coil::probe {

namespace {
// A null piece becomes a null entry, so ids keep the positions they have in the board's list.
Json PlayerIds(const std::vector<PlayerMovement*>& pieces) {
  Json ids = Json::array();
  for (const PlayerMovement* piece : pieces) ids.push_back(piece ? Json(piece->playerId) : Json(nullptr));
  return ids;
}

// Null when the board has no such snake; a hidden one still reports its position. The z coordinate
// is left out.
Json Snake(const GameObject* snake) {
  if (!snake) return nullptr;
  Vec3 at = snake->transform().position();
  return {{"shown", snake->activeInHierarchy()}, {"x", at.x}, {"y", at.y}};
}

// A missing sprite reads as flipX false and a missing animator as an empty clip name.
Json Cobra(const CobraController& cobra) {
  const Animator* animator = cobra.gameObject().GetComponent<Animator>();
  return {{"square", cobra.currentIndex},
          {"alreadyInverted", cobra.alreadyInverted},
          {"flipX", cobra.cobraSprite && cobra.cobraSprite->flipX},
          {"clip", animator ? animator->currentClip() : ""},
          {"foundPlayer", cobra.foundPlayer}};
}
}  // namespace

// Needs both the match scene and a BoardMode in it; otherwise the whole section is null, not an
// object of defaults.
Json HazardState(App& app) {
  BoardMode* board = InMatchScene(app) ? app.Instance<BoardMode>() : nullptr;
  if (!board) return nullptr;
  Json cobras = Json::array();
  for (const CobraController* cobra : board->allCobras) {
    if (cobra) cobras.push_back(Cobra(*cobra));
  }
  Json pieces = Json::array();
  if (ManagerOfGame* match = app.Instance<ManagerOfGame>()) {
    for (const PlayerMovement* piece : match->dicePlayers) {
      // Skips nulls just as DumpState does over the same list, so hazards.pieces.1 and pieces.1
      // describe the same piece.
      if (!piece) continue;
      pieces.push_back({{"rattleAttack", piece->rattleAttack},
                        {"isCobraIndex", piece->isCobraIndex},
                        {"isCobraAttack", piece->isCobraAttack}});
    }
  }
  // Searched for in the world, and may be absent; the duration then reads 0.
  const CameraShake* shake = app.world().FindObjectOfType<CameraShake>();
  return {
      {"board", BoardName(board->currentBoard)},
      {"boardTurn", board->BoardTurn()},
      {"isAbove2ndRow", board->IsAbove2ndRow()},
      {"above2ndRow", board->Above2ndRow()},
      {"startRattle", board->startRattle},
      {"cobraEffecting", board->cobraEffecting},
      {"puddlePos", board->puddlePos},
      {"puddleLayout", board->puddleLayout},
      {"rattledPlayers", PlayerIds(board->rattledPlayers)},
      {"cobredPlayers", PlayerIds(board->cobredPlayers)},
      {"rowRandom", board->rowRandom},
      {"columRandom", board->columRandom},
      {"rowSnake", Snake(board->rowSnake)},
      {"columnSnake", Snake(board->columnSnake)},
      {"cobras", cobras},
      {"pieces", pieces},  // by player index
      {"shakeDuration", shake ? shake->shakeDuration : 0.0f},
  };
}

}  // namespace coil::probe
