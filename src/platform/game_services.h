#pragma once

// The game-services core that other platform services need started first: one asynchronous
// initialisation with an environment name. src/backends/local implements it as a start-up that
// may be configured to fail.
//
// Threading: call on the main thread; the completion runs on the main thread, from the
// implementation's per-frame dispatch, so awaiting it never blocks the frame loop.

#include <functional>
#include <string>

namespace coil::platform {

struct InitializationOptions {
  // Which of the operator's environments this build talks to, such as "production".
  std::string environmentName;
};

struct InitializationResult {
  bool succeeded = false;
  std::string error;  // empty on success
};

// A failed start goes back to Uninitialized.
enum class ServicesState { Uninitialized, Initializing, Initialized };

class GameServices {
 public:
  virtual ~GameServices() = default;

  // Failures come two ways, as with real cores: an exception thrown from this call when the
  // start cannot even begin (then `onDone` never runs), or a failed result later. `onDone` runs
  // at most once. The game survives both: it drops the failure and runs on without the core.
  // A second call while initialising or initialised reports the same outcome as the first.
  virtual void InitializeAsync(InitializationOptions options, std::function<void(InitializationResult)> onDone) = 0;
  virtual ServicesState State() const = 0;
};

}  // namespace coil::platform
