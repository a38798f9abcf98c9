#pragma once

#include "engine/core/signal.h"

namespace coil {

// Where the cloud save meets everything that changes the player's record: fires when the
// whole record should be uploaded. The cloud save object subscribes (with its watch) and
// uploads; until it exists a request is only counted. Per phone: app.Shared<CloudSaveHook>().
struct CloudSaveHook {
  Signal<> onSaveRequested;
  int requests = 0;  // since the App started

  void Request() {
    ++requests;
    onSaveRequested.Invoke();
  }
};

}  // namespace coil
