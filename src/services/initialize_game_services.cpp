/*
 * Keeps one instance per app alive, then asks the core to start; the callback or a caught
 * exception sets outcome_, which stays Pending when no core is installed.
 */
#include "services/initialize_game_services.h"

#include <exception>

#include "engine/app/app.h"
#include "services/service_hub.h"

namespace coil {

void InitializeGameServices::Awake() {
  if (InitializeGameServices* existing = app().Instance<InitializeGameServices>(); existing && existing != this) {
    world().Destroy(gameObject());
    return;
  }
  app().SetInstance<InitializeGameServices>(this);
  world().DontDestroyOnLoad(gameObject());
  platform::GameServices* core = app().Shared<ServiceHub>().gameServices.get();
  if (!core) return;
  platform::InitializationOptions options;
  options.environmentName = environment;
  try {
    core->InitializeAsync(options, [this, alive = Watcher()](platform::InitializationResult result) {
      // The callback may arrive after this component is gone, so the watcher is checked before
      // outcome_ is touched.
      if (alive.expired()) return;
      outcome_ = result.succeeded ? Outcome::Started : Outcome::Failed;
    });
  } catch (const std::exception&) {
    outcome_ = Outcome::Failed;
  } catch (...) {
    outcome_ = Outcome::Failed;
  }
}

}  // namespace coil
