#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene_registry.h"
#include "engine/time/time.h"
#include "engine/world/component.h"
#include "engine/world/game_object.h"

namespace coil {

class App;
class TriggerSystem;

// All objects of one phone, the scene they belong to, and the lifecycle of their components.
class World {
 public:
  explicit World(App& app);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  App& app() const { return app_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }
  TriggerSystem& triggers() { return *triggers_; }
  SceneRegistry& scenes() { return scenes_; }

  // A new object; with a parent it joins the end of the parent's children.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr, bool active = true);
  // Marks the object and its descendants; they are destroyed at the next sweep of the frame.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Keeps the object's root, with all its children, across scene loads.
  void DontDestroyOnLoad(GameObject& object);

  // Scene loads happen at the end of the frame; the last request of a frame wins.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  bool isSceneLoadPending() const { return pendingScene_.has_value(); }
  // For start-up: loads at once, outside any frame.
  void LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_.name; }
  int activeSceneBuildIndex() const { return activeScene_.buildIndex; }

  // Active objects only, unless asked, as the game expects.
  GameObject* FindObject(const std::string& name, bool includeInactive = false) const;
  GameObject* FindWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (c->pendingDestroy_) continue;
      if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
      if (auto* typed = dynamic_cast<T*>(c)) return typed;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> found;
    for (Component* c : components_) {
      if (c->pendingDestroy_) continue;
      if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
      if (auto* typed = dynamic_cast<T*>(c)) found.push_back(typed);
    }
    return found;
  }

  // Something would change in a frame with no input: a routine or delayed call waits, a scene
  // load is pending, or an updated component animates.
  bool HasTimedWork() const;

  // Jumping over idle frames (App::IdleFrames says when).
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit);
  std::int64_t SkipFrames(std::int64_t frames, double frameSeconds, double runsFrom);

  const std::vector<GameObject*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }

  // Frame phases, called in order by the frame loop only.
  void RunUpdatePhase();
  void RunRoutinePhase();
  void RunTriggerPhase();
  void RunEndOfFramePhase();
  void ApplyPendingSceneLoad();
  void BroadcastPause(bool paused);
  void BroadcastQuit();
  // Destroys what was marked; safe points only.
  void Sweep() {
    if (sweepNeeded_) SweepMarked();
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void SweepMarked();
  void Attach(GameObject& object, std::unique_ptr<Component> component);
  void OnSetActive(GameObject& object, bool active);
  void OnHierarchyActivityMaybeChanged(GameObject& object, bool wasActive);
  void Activate(GameObject& object);
  void Deactivate(GameObject& object);
  void Wake(Component& component);
  void SetComponentEnabled(Component& component, bool enabled);
  void MarkDestroyed(GameObject& object);
  void DestroyNow(GameObject& object);
  void DestroyAllExceptKept();
  int RootIndexOf(const GameObject& object) const;
  void MoveRootToEnd(GameObject& object);
  void RemoveRoot(GameObject& object);
  void AddRoot(GameObject& object);
  void StartPending();
  void UpdateStarted();
  static void InsertInCreationOrder(std::vector<Component*>& list, Component& component);

  App& app_;
  Time time_;
  RoutineScheduler routines_{time_};
  std::unique_ptr<TriggerSystem> triggers_;
  SceneRegistry scenes_;
  SceneInfo activeScene_{"", -1, {}};
  std::optional<SceneInfo> pendingScene_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
  std::vector<GameObject*> roots_;                    // sibling order of roots
  std::vector<Component*> components_;                // creation order: the update order
  // The few components each phase really calls, in creation order, so a frame does not walk
  // every component: those awoken but not started, and those started that have an Update.
  std::vector<Component*> toStart_;
  std::vector<Component*> updating_;
  // SkipFrames' own: those with a clock of their own, stepped frame by frame (they may move a
  // trigger area) or caught up in one call.
  std::vector<Component*> ticking_;
  std::vector<Component*> catchingUp_;
  std::uint64_t created_ = 0;
  bool building_ = false;  // scene build: lifecycle hooks wait until the scene is complete
  bool sweepNeeded_ = false;
  bool startsDue_ = false;  // a component was woken or enabled since StartPending last looked
};

}  // namespace coil
