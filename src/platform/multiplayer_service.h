#pragma once

#include <memory>
#include <utility>

#include "platform/multiplayer.h"

namespace coil {

class App;
class FrameService;

// The multiplayer service of one phone: app.Shared<MultiplayerService>(). The app (or a test)
// gives it the service to use; without one the phone simply plays offline.
//
// Attaching wires the service into the phone's frame: its events and remote calls run at the
// frame's service-dispatch step, and a level the room's master client loads is loaded here as
// well (at the end of that frame, as every scene load), with calls for endpoints of the new
// scene held until the scene has built them.
class MultiplayerService {
 public:
  MultiplayerService() = default;
  MultiplayerService(const MultiplayerService&) = delete;
  MultiplayerService& operator=(const MultiplayerService&) = delete;

  // `service` and `dispatch` (usually one object) must outlive the App.
  void Attach(App& app, platform::Multiplayer& service, FrameService& dispatch);
  // As Attach, and the phone keeps the service for as long as the App lives (longer than any
  // component that holds an endpoint or a callback registration with it).
  template <class S>
  S& Install(App& app, std::unique_ptr<S> service) {
    S& installed = *service;
    Attach(app, installed, installed);
    owned_ = std::shared_ptr<S>(std::move(service));
    return installed;
  }

  platform::Multiplayer* Get() const { return service_; }

 private:
  platform::Multiplayer* service_ = nullptr;
  std::shared_ptr<void> owned_;
};

// The phone's multiplayer service, or null when it has none.
platform::Multiplayer* MultiplayerOf(App& app);
// The phone is taking its lost connection up again, or only watches the room's match: its
// player's taps on the match do nothing, since nothing they start could reach the others in the
// room's order (a watcher has no seat to play from).
bool TapsHeldOnline(App& app);
// The phone follows the room's match as a watcher.
bool WatchingOnline(App& app);

}  // namespace coil
