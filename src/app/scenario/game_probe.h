#pragma once

#include <string>
#include <vector>

#include "app/scenario/json_path.h"

namespace coil {

class App;

// Read-only views of a phone's match, the one place the tools read the game's fields. Cheap
// enough to call every frame; everything answers sensibly outside "MainScene" too.
namespace probe {

bool InMatchScene(App& app);
// The match controller has set up the board and its active players.
bool IsMatchStarted(App& app);
int WhosTurn(App& app);
bool IsGameOver(App& app);
// A roll is under way or some piece is walking or sliding.
bool IsRollingOrMoving(App& app);
std::vector<int> PlayerRanking(App& app);

// The whole state as `dump` prints it; `logLines` last debug log lines.
Json DumpState(App& app, std::size_t logLines);
// The rows of the results screen as shown (rank, name, reward text), shown rows only.
Json ResultsRows(App& app);
Json CurrencyTotals(App& app);

}  // namespace probe
}  // namespace coil
