#include "match/board_mode.h"

#include "engine/app/app.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "powerups/cobra_controller.h"

namespace coil {

void BoardMode::Awake() {
  app().SetInstance<BoardMode>(this);
  currentBoard = app().Shared<LudoController>().boards;
  managerOfGame = GetComponent<ManagerOfGame>();
}

void BoardMode::CollectCobras(Transform& cobraGroup) {
  theCobra = &cobraGroup;
  allCobras.clear();
  for (Transform* child : cobraGroup.children()) {
    if (auto* cobra = child->gameObject().GetComponent<CobraController>()) allCobras.push_back(cobra);
  }
}

// Hazards of the special boards arrive with their own work; Classic and the cobra squares
// need none of these.
void BoardMode::InitPuddlePos() {}
void BoardMode::EnableRattleSnakes() {}
void BoardMode::EnableCobraSnakes() {}
void BoardMode::CheckCobra(PlayerMovement*) {}

const char* BoardName(Boards board) {
  switch (board) {
    case Boards::Classic: return "Classic";
    case Boards::Cobra: return "Cobra";
    case Boards::Rattlesnake: return "Rattlesnake";
    case Boards::Rainforest: return "Rainforest";
  }
  return "Classic";
}

}  // namespace coil
