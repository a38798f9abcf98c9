#include "scenes/scenes.h"

#include "engine/app/app.h"

namespace coil {

void RegisterScenes(App& app) {
  app.world().scenes().Register("MainMenu", 0, [](World&) {});
  app.world().scenes().Register("MainScene", 1, [](World&) {});
}

void StartApp(App& app) {
  RegisterScenes(app);
  app.world().LoadSceneNow("MainMenu");
}

}  // namespace coil
