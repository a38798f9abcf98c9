#pragma once

namespace coil {

class App;

// The menu's lobby searches for (or opens) a room of this board, bet and the chosen player
// count, as its Play button does; false when the phone shows no lobby.
// Apart from the match headers: the lobby's seat record and the match's share a name.
bool SearchFromLobby(App& app, int board, int bet);

}  // namespace coil
