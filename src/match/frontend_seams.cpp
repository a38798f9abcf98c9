/*
 * Answers the match's calls to the screens around it without any screen: results become a log
 * line, the home menu always counts as found, the rest do nothing.
 */
#include "match/frontend_seams.h"

#include "engine/app/app.h"

namespace coil {

void ShowResults(App& app, int currentPlayer, const std::string& message) {
  app.log().Log("GameOver_UI " + std::to_string(currentPlayer) + " " + message);
}

void SetResultsPlayer(App&, int, const std::string&, const std::string&, Color) {}

void ChargeStake(App&, int) {}

bool ShowHomeMenu(App&) { return true; }

void BuildMenuFrontend(World&) {}

void BuildMatchFrontend(World&) {}

void SyncMusicToggle(App&, bool) {}

}  // namespace coil
