#pragma once

namespace coil {

class App;

// The headless phone's social network, cloud database and internet clock: a local network that
// knows one player (id "1001", Ada Lovelace, a 2 x 2 picture), a cloud database in memory and a
// clock that has not answered until a script sets it. Before the first scene.
void InstallHeadlessLogin(App& app);

}  // namespace coil
