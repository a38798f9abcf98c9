/*
 * Stores the record in the GameManager and the launch in the shared LaunchedMatch before asking
 * for the scene; without a GameManager it logs an error and changes nothing.
 */
#include "frontend/match_hand_over.h"

#include <utility>

#include "engine/app/app.h"
#include "match/game_manager.h"

namespace coil {

void HandOverMatch(App& app, DataTransferInfo record, LaunchedMatch launched, bool loadHere) {
  GameManager* manager = app.Instance<GameManager>();
  if (!manager) {
    app.log().LogError("HandOverMatch: no GameManager; start the app with StartApp first");
    return;
  }
  manager->DataTransferInfo = std::move(record);
  manager->lastExitMessage.clear();
  app.Shared<LaunchedMatch>() = std::move(launched);
  if (loadHere) app.world().LoadScene("MainScene");
}

}  // namespace coil
