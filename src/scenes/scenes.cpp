/*
 * Registers both scenes before loading "MainMenu", because the load finds its scene by the
 * registered name.
 */
#include "scenes/scenes.h"

#include "engine/app/app.h"
#include "scenes/main_scene.h"

namespace coil {

void RegisterScenes(App& app) {
  app.world().scenes().Register("MainMenu", 0, BuildMainMenu);
  app.world().scenes().Register("MainScene", 1, BuildMainScene);
}

void StartApp(App& app) {
  RegisterScenes(app);
  app.world().LoadSceneNow("MainMenu");
}

}  // namespace coil
