#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/life_token.h"
#include "engine/routine/routine.h"

namespace coil {

class App;
struct FrameStep;
class GameObject;
class TriggerArea;
class Transform;
class World;

// A behaviour attached to an object. The world, not the component, decides when each hook
// runs, following the explicit lifecycle state below; calling a hook twice or out of order
// cannot happen.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const { return *world_; }
  App& app() const { return *app_; }

  bool enabled() const { return enabled_; }
  // Disabling stops updates and calls OnDisable; it does not stop routines.
  void SetEnabled(bool enabled);
  inline bool isActiveAndEnabled() const;  // defined with GameObject

  // Runs the routine at once up to its first wait; it then lives until it ends, is stopped,
  // or this component's object goes inactive or is destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle& handle);
  void StopAllCoroutines();
  // Calls `call` after `delaySeconds` of scaled time, unless this component is destroyed first.
  void Invoke(std::function<void()> call, double delaySeconds);
  void CancelInvoke();

  template <class T>
  T* GetComponent() const;

  LifeToken::Watch Watcher() const { return life_.Watcher(); }

  enum class State { Created, Awoken, Started, Destroyed };
  State state() const { return state_; }

  // True while this component's updates play something out over time that later frames must
  // see through (a clip that will end, a tween). A window may stop running frames when nothing
  // animates, no routine waits and the picture stands still.
  virtual bool IsAnimating() const { return false; }

  // For a runner that jumps over frames in which nothing happens: how many of the coming frames
  // this component's Update would change nothing (its own clock aside, see SkipFrames), judged
  // from the state now, at most `limit`. The state cannot change while frames are skipped, so
  // an Update that only reacts to it may answer `limit`. The default, 0, keeps every frame.
  virtual std::int64_t IdleFrames(const FrameStep& /*step*/, std::int64_t /*limit*/) const { return 0; }
  // True while an idle component still has a clock of its own, which SkipFrames moves.
  virtual bool TicksWhileIdle() const { return false; }
  // Stands in for the Updates of `frames` skipped frames of `deltaTime` each, called in update
  // order: a clock of the component's own moves as they would move it, one frame's time at a
  // time, and what follows from it alone (a piece's place, a pose) with it. It changes nothing
  // that another waiting component's IdleFrames reads. Says whether it moved an object (a
  // trigger area may then touch something new).
  virtual bool SkipFrames(std::int64_t /*frames*/, double /*deltaTime*/) { return false; }
  // False when SkipFrames never moves a trigger area: the jump then catches its clock up in
  // one call for many frames, before trigger areas are stepped and at the end.
  virtual bool SkipMovesTriggers() const { return true; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base version tells the world this kind has no per-frame work, so it stops calling it;
  // an override must not call it.
  virtual void Update() { updates_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter2D(TriggerArea& /*other*/) {}

 private:
  friend class World;
  friend class GameObject;
  friend class TriggerSystem;
  GameObject* object_ = nullptr;
  World* world_ = nullptr;  // the object's, kept here: game code asks for them every frame
  App* app_ = nullptr;
  State state_ = State::Created;
  bool enabled_ = true;
  bool enableNotified_ = false;  // OnEnable ran and OnDisable has not
  bool pendingDestroy_ = false;
  bool updates_ = true;         // cleared by the base Update: nothing to do each frame
  std::uint64_t creation_ = 0;  // the world's creation count when attached: the update order
  LifeToken life_;
};

}  // namespace coil
