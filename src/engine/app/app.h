#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/device.h"
#include "engine/app/input_event.h"
#include "engine/audio/audio_device.h"
#include "engine/core/life_token.h"
#include "engine/core/type_key.h"
#include "engine/core/type_map.h"
#include "engine/log/debug_log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/world/world.h"

namespace coil {

class FrameRenderer;
class FrameService;

struct AppOptions {
  std::uint64_t seed = 1;
  std::string settingsPath = ":memory:";  // one file per player profile
  bool echoLog = false;                   // debug log to stderr too
  DeviceInfo device;
};

// One phone: its world, clock, random numbers, settings, log, outputs, and everything the
// game treats as process-wide. Two Apps in one process share nothing mutable.
class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  World& world() { return *world_; }
  Time& time() { return world_->time(); }
  Random& random() { return random_; }
  // The seed the phone's generator started from, for logs that replay its matches.
  std::uint64_t seed() const { return seed_; }
  SettingsStore& settings() { return *settings_; }
  DebugLog& log() { return log_; }
  Screen& screen() { return screen_; }
  const DeviceInfo& device() const { return device_; }
  AudioDevice& audio() { return *audio_; }
  void SetAudioDevice(std::unique_ptr<AudioDevice> device) { audio_ = std::move(device); }
  void SetRenderer(FrameRenderer* renderer) { renderer_ = renderer; }

  // A value the game keeps once per phone (shared match settings, currency, chosen power-ups),
  // made on first use and alive as long as the App.
  template <class T>
  T& Shared() {
    if (const std::shared_ptr<void>* found = shared_.Find(TYPE_KEY<T>)) return *static_cast<T*>(found->get());
    return MakeShared<T>();
  }

  // The one live component of a kind (`GameManager.Instance`); null once it is destroyed.
  template <class T>
  T* Instance() const {
    const InstanceSlot* slot = instances_.Find(TYPE_KEY<T>);
    if (!slot || slot->alive.expired()) return nullptr;
    return static_cast<T*>(slot->component);
  }
  template <class T>
  void SetInstance(T* component) {
    instances_[TYPE_KEY<T>] = {component, component ? component->Watcher() : LifeToken::Watch{}};
  }

  void AddService(FrameService& service);
  void RemoveService(FrameService& service);

  void PushInput(InputEvent event) { input_.push_back(std::move(event)); }
  void Tap(Vec2 point) { PushInput({InputEvent::Kind::Tap, point, {}, {}}); }
  void TapObject(const std::string& name) { PushInput({InputEvent::Kind::TapObject, {}, name, {}}); }

  // One frame of `seconds`, in the fixed order of the frame loop.
  void Frame(double seconds);
  // A frame run now would change something even if no input came: input or a service is
  // waiting, or the world has timed work. When false, a window may sleep until the next event.
  bool NeedsFrames() const;
  // For a headless runner: how many of the coming frames of `frameSeconds` each would change
  // nothing but clocks (no input, no service with news, no start, no update with work, no
  // routine or delayed call due, nothing new for the trigger areas), at most `limit`.
  std::int64_t IdleFrames(double frameSeconds, std::int64_t limit);
  // Jumps over at most `frames` idle frames with exactly the outcome of running them: the clock
  // sums each one, counting waits count, components' own clocks move. Stops early where a
  // counting wait comes due, a trigger area was touched, or before the frame whose unscaled
  // time reaches `runsFrom`; returns the frames passed.
  std::int64_t SkipFrames(std::int64_t frames, double frameSeconds, double runsFrom) {
    return world_->SkipFrames(frames, frameSeconds, runsFrom);
  }
  bool paused() const { return paused_; }
  bool quitting() const { return quitting_; }

 private:
  void HandleInput();
  // Out of line so that the lookup game code makes every frame stays small enough to inline.
  template <class T>
  [[gnu::noinline]] T& MakeShared() {
    // Made before it is stored: a constructor that asks for another shared value may grow the map.
    auto value = std::make_shared<T>();
    T& made = *value;
    shared_[TYPE_KEY<T>] = std::move(value);
    return made;
  }

  // Declared first so it is destroyed last: a shared value that is a service may remove itself
  // while it goes away.
  std::vector<FrameService*> services_;
  // Shared values outlive the world, whose components may read them while going away.
  TypeMap<std::shared_ptr<void>> shared_;
  struct InstanceSlot {
    void* component = nullptr;
    LifeToken::Watch alive;
  };
  TypeMap<InstanceSlot> instances_;
  DebugLog log_;
  Random random_;
  std::uint64_t seed_ = 1;
  std::unique_ptr<SettingsStore> settings_;
  Screen screen_;
  DeviceInfo device_;
  std::unique_ptr<AudioDevice> audio_;
  FrameRenderer* renderer_ = nullptr;
  std::vector<InputEvent> input_;
  bool paused_ = false;
  bool quitting_ = false;
  std::unique_ptr<World> world_;
};

}  // namespace coil
