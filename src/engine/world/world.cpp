#include "engine/world/world.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/log/debug_log.h"
#include "engine/physics/trigger_system.h"

namespace coil {

World::World(App& app) : app_(app), triggers_(std::make_unique<TriggerSystem>()) {}

World::~World() {
  // Tear down in creation order without hooks: the phone is going away, not the scene.
  routines_.Clear();
  toStart_.clear();
  updating_.clear();
  components_.clear();
  roots_.clear();
  objects_.clear();
}

GameObject& World::CreateObject(std::string name, Transform* parent, bool active) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& object = *objects_.back();
  object.activeSelf_ = active;
  if (parent) {
    object.transform_.parent_ = parent;
    parent->children_.push_back(&object.transform_);
  } else {
    roots_.push_back(&object);
  }
  object.activeInHierarchy_ = active && (!parent || parent->gameObject().activeInHierarchy_);
  return object;
}

void World::Attach(GameObject& object, std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = &object;
  c.world_ = this;
  c.app_ = &app_;
  c.creation_ = ++created_;
  object.components_.push_back(std::move(component));
  object.ForgetLookups();
  components_.push_back(&c);
  if (object.pendingDestroy_) {
    c.pendingDestroy_ = true;
    sweepNeeded_ = true;
    return;
  }
  if (building_) return;
  if (object.activeInHierarchy()) Wake(c);
}

void World::Wake(Component& c) {
  if (c.pendingDestroy_) return;
  startsDue_ = true;
  if (c.state_ == Component::State::Created) {
    c.state_ = Component::State::Awoken;
    InsertInCreationOrder(toStart_, c);
    c.Awake();
  }
  if (c.pendingDestroy_ || !c.enabled_ || c.enableNotified_ || !c.object_->activeInHierarchy()) return;
  c.enableNotified_ = true;
  c.OnEnable();
}

void World::OnHierarchyActivityMaybeChanged(GameObject& object, bool wasActive) {
  if (building_) return;
  bool now = object.activeInHierarchy();
  if (now && !wasActive) Activate(object);
  if (!now && wasActive) Deactivate(object);
}

void World::Activate(GameObject& object) {
  // Hooks may change the hierarchy: index loops, re-checked activity.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (!object.activeInHierarchy()) return;
    Wake(*object.components_[i]);
  }
  for (std::size_t i = 0; i < object.transform_.children_.size(); ++i) {
    GameObject& child = object.transform_.children_[i]->gameObject();
    if (child.activeSelf_ && !child.pendingDestroy_) Activate(child);
  }
}

void World::Deactivate(GameObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.enableNotified_) {
      c.enableNotified_ = false;
      c.OnDisable();
    }
  }
  routines_.StopAllOnObject(object);
  for (std::size_t i = 0; i < object.transform_.children_.size(); ++i) {
    GameObject& child = object.transform_.children_[i]->gameObject();
    if (child.activeSelf_) Deactivate(child);
  }
}

void World::SetComponentEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  startsDue_ = startsDue_ || enabled;
  if (building_ || c.state_ == Component::State::Created || !c.object_->activeInHierarchy()) return;
  if (enabled && !c.enableNotified_) {
    c.enableNotified_ = true;
    c.OnEnable();
  } else if (!enabled && c.enableNotified_) {
    c.enableNotified_ = false;
    c.OnDisable();
  }
}

void World::Destroy(GameObject& object) { MarkDestroyed(object); }

void World::MarkDestroyed(GameObject& object) {
  if (object.pendingDestroy_) return;
  object.pendingDestroy_ = true;
  for (auto& c : object.components_) c->pendingDestroy_ = true;
  object.ForgetLookups();
  for (Transform* child : object.transform_.children_) MarkDestroyed(child->gameObject());
  sweepNeeded_ = true;
}

void World::Destroy(Component& component) {
  component.pendingDestroy_ = true;
  component.object_->ForgetLookups();
  sweepNeeded_ = true;
}

void World::DontDestroyOnLoad(GameObject& object) {
  Transform* root = &object.transform_;
  while (root->parent_) root = root->parent_;
  root->gameObject().keptAcrossLoads_ = true;
}

void World::SweepMarked() {
  while (sweepNeeded_) {
    sweepNeeded_ = false;
    std::vector<Component*> doomed;
    for (Component* c : components_) {
      if (c->pendingDestroy_ && c->state_ != Component::State::Destroyed) doomed.push_back(c);
    }
    // Hooks first, while the hierarchy is whole; they may mark more, handled next round.
    for (Component* c : doomed) {
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
      }
      if (c->state_ != Component::State::Created) c->OnDestroy();
      c->state_ = Component::State::Destroyed;
      routines_.StopAllOf(*c);
      routines_.CancelInvokes(*c);
    }
    auto destroyed = [](Component* c) { return c->state_ == Component::State::Destroyed; };
    std::erase_if(components_, destroyed);
    std::erase_if(toStart_, destroyed);
    std::erase_if(updating_, destroyed);
    for (auto& object : objects_) {
      if (std::erase_if(object->components_, [&](const std::unique_ptr<Component>& c) {
            return c->state_ == Component::State::Destroyed && !object->pendingDestroy_;
          }) > 0) {
        object->ForgetLookups();
      }
    }
    for (auto& object : objects_) {
      if (!object->pendingDestroy_) continue;
      Transform* parent = object->transform_.parent_;
      if (!parent) {
        std::erase(roots_, object.get());
      } else if (!parent->gameObject().pendingDestroy_) {
        std::erase(parent->children_, &object->transform_);
      }
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) {
      if (!o->pendingDestroy_) return false;
      // A doomed object's components are only freed once their hooks have run.
      for (auto& c : o->components_) {
        if (c->state_ != Component::State::Destroyed) return false;
      }
      return true;
    });
  }
}

void World::LoadScene(const std::string& name) {
  auto scene = scenes_.Find(name);
  if (!scene) {
    app_.log().LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
    return;
  }
  pendingScene_ = std::move(scene);
}

void World::LoadScene(int buildIndex) {
  auto scene = scenes_.Find(buildIndex);
  if (!scene) {
    app_.log().LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return;
  }
  pendingScene_ = std::move(scene);
}

void World::LoadSceneNow(const std::string& name) {
  LoadScene(name);
  ApplyPendingSceneLoad();
}

void World::DestroyAllExceptKept() {
  for (GameObject* root : std::vector<GameObject*>(roots_)) {
    if (!root->keptAcrossLoads_) MarkDestroyed(*root);
  }
  Sweep();
}

void World::ApplyPendingSceneLoad() {
  if (!pendingScene_) return;
  SceneInfo scene = std::move(*pendingScene_);
  pendingScene_.reset();
  DestroyAllExceptKept();
  activeScene_ = scene;
  std::size_t firstNew = components_.size();
  building_ = true;
  scene.build(*this);
  building_ = false;
  // The scene is complete: now its objects wake, in creation order.
  for (std::size_t i = firstNew; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->object_->activeInHierarchy()) Wake(*c);
  }
  Sweep();
}

GameObject* World::FindObject(const std::string& name, bool includeInactive) const {
  for (auto& o : objects_) {
    if (o->pendingDestroy_ || o->name_ != name) continue;
    if (includeInactive || o->activeInHierarchy()) return o.get();
  }
  return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_) {
    if (!o->pendingDestroy_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  }
  return nullptr;
}

void World::InsertInCreationOrder(std::vector<Component*>& list, Component& component) {
  // Nearly always the newest: the search starts from the end.
  auto at = list.end();
  while (at != list.begin() && (*(at - 1))->creation_ > component.creation_) --at;
  list.insert(at, &component);
}

void World::RunUpdatePhase() {
  StartPending();
  UpdateStarted();
  Sweep();
}

// Starts run before the first update, in creation order; a Start may create components,
// which start here too when they come later in that order, or next frame when earlier.
void World::StartPending() {
  // Only a component woken or enabled since the last look can have become startable.
  if (!startsDue_) return;
  startsDue_ = false;
  bool started = false;
  for (std::size_t i = 0; i < toStart_.size(); ++i) {
    Component* c = toStart_[i];
    if (c->state_ != Component::State::Awoken || !c->isActiveAndEnabled()) continue;
    c->state_ = Component::State::Started;
    started = true;
    if (c->updates_) InsertInCreationOrder(updating_, *c);
    const std::uint64_t reached = c->creation_;
    c->Start();
    // A Start may wake earlier components and so shift the list: go on after this one.
    if (toStart_[i] != c) {
      i = static_cast<std::size_t>(
          std::partition_point(toStart_.begin(), toStart_.end(), [&](Component* o) { return o->creation_ <= reached; }) -
          toStart_.begin());
      --i;
    }
  }
  if (started) std::erase_if(toStart_, [](Component* c) { return c->state_ != Component::State::Awoken; });
}

// Only starts add to the list, so an update that creates objects cannot grow it: what is
// created now is first updated next frame.
void World::UpdateStarted() {
  bool idle = false;
  for (std::size_t i = 0; i < updating_.size(); ++i) {
    Component* c = updating_[i];
    if (c->isActiveAndEnabled()) c->Update();
    idle = idle || !c->updates_;
  }
  if (idle) std::erase_if(updating_, [](Component* c) { return !c->updates_; });
}

bool World::HasTimedWork() const {
  if (pendingScene_ || routines_.HasWork()) return true;
  return std::any_of(updating_.begin(), updating_.end(),
                     [](const Component* c) { return c->isActiveAndEnabled() && c->IsAnimating(); });
}

std::int64_t World::IdleFrames(const FrameStep& step, std::int64_t limit) {
  if (limit <= 0 || pendingScene_ || sweepNeeded_) return 0;
  if (startsDue_ && std::any_of(toStart_.begin(), toStart_.end(), [](const Component* c) {
        return c->state_ == Component::State::Awoken && c->isActiveAndEnabled();
      })) {
    return 0;
  }
  limit = routines_.IdleFrames(step, limit);
  if (limit == 0 || routines_.CountingDone()) return 0;
  for (const Component* c : updating_) {
    if (c->isActiveAndEnabled()) limit = c->IdleFrames(step, limit);
    if (limit == 0) return 0;
  }
  // Skipped frames step the trigger areas only after something moved.
  return triggers_->Settled() ? limit : 0;
}

std::int64_t World::SkipFrames(std::int64_t frames, double frameSeconds, double runsFrom) {
  ticking_.clear();
  catchingUp_.clear();
  for (Component* c : updating_) {
    if (c->isActiveAndEnabled() && c->TicksWhileIdle()) (c->SkipMovesTriggers() ? ticking_ : catchingUp_).push_back(c);
  }
  std::int64_t skipped = 0;
  std::int64_t behind = 0;  // frames the catching-up components have still to take
  // Their clocks are their own and read by no other waiting component: only a trigger step's
  // handlers (and what runs after the jump) see them, so they are brought up to date then.
  auto catchUp = [&] {
    for (Component* c : catchingUp_) c->SkipFrames(behind, time_.deltaTime);
    behind = 0;
  };
  // Frame by frame, as stepping would sum the clock; a counting wait that comes due ends it.
  while (skipped < frames && time_.unscaledTime + frameSeconds < runsFrom && !routines_.CountingDone()) {
    time_.Advance(frameSeconds);
    ++skipped;
    ++behind;
    bool moved = false;
    for (Component* c : ticking_) moved = c->SkipFrames(1, time_.deltaTime) || moved;
    routines_.TickCounting(time_.deltaTime);
    // What moved may touch something new: this frame's trigger phase, and when it told of an
    // overlap, the rest of the frame as it runs, and the jump ends.
    if (!moved || !triggers_->Find()) continue;
    catchUp();
    if (triggers_->TellEntered()) {
      Sweep();
      RunEndOfFramePhase();
      ApplyPendingSceneLoad();
      return skipped;
    }
  }
  catchUp();
  return skipped;
}

void World::RunRoutinePhase() {
  routines_.RunFramePhase();
  Sweep();
}

void World::RunTriggerPhase() {
  triggers_->Step();
  Sweep();
}

void World::RunEndOfFramePhase() {
  routines_.RunEndOfFramePhase();
  Sweep();
}

void World::BroadcastPause(bool paused) {
  std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->state_ != Component::State::Created && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
  }
  Sweep();
}

void World::BroadcastQuit() {
  std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c->state_ != Component::State::Created && c->isActiveAndEnabled()) c->OnApplicationQuit();
  }
  Sweep();
}

int World::RootIndexOf(const GameObject& object) const {
  auto it = std::find(roots_.begin(), roots_.end(), &object);
  return static_cast<int>(it - roots_.begin());
}

void World::MoveRootToEnd(GameObject& object) {
  std::erase(roots_, &object);
  roots_.push_back(&object);
}

void World::RemoveRoot(GameObject& object) { std::erase(roots_, &object); }

void World::AddRoot(GameObject& object) { roots_.push_back(&object); }

}  // namespace coil
