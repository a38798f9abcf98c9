/*
 * Starts a room search by handing board and bet to the phone's Launcher instance.
 */
#include "app/online_lobby.h"

#include "engine/app/app.h"
#include "online/launcher.h"

namespace coil {

bool SearchFromLobby(App& app, int board, int bet) {
  Launcher* lobby = app.Instance<Launcher>();
  if (!lobby) return false;
  lobby->JoinRoom(board, bet);
  return true;
}

}  // namespace coil
