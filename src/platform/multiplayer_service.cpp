/*
 * Ties a multiplayer service to the phone's frame and scene loading; the free functions read its
 * state afresh on each call.
 */
#include "platform/multiplayer_service.h"

#include "engine/app/app.h"
#include "engine/app/frame_service.h"

namespace coil {

void MultiplayerService::Attach(App& app, platform::Multiplayer& service, FrameService& dispatch) {
  service_ = &service;
  app.AddService(dispatch);
  // Every phone of a room plays the scene its master client loads.
  service.SetAutomaticallySyncScene(true);
  // The hook holds a reference to the App, so it must not run once the App is gone.
  service.SetLoadSceneHook([&app](int buildIndex) { app.world().LoadScene(buildIndex); });
}

bool TapsHeldOnline(App& app) {
  platform::Multiplayer* service = MultiplayerOf(app);
  // With no service attached the pointer is null, so offline taps are not held.
  return service && (service->Reconnecting() || service->Watching());
}

bool WatchingOnline(App& app) {
  platform::Multiplayer* service = MultiplayerOf(app);
  return service && service->InRoom() && service->Watching();
}

platform::Multiplayer* MultiplayerOf(App& app) { return app.Shared<MultiplayerService>().Get(); }

}  // namespace coil
