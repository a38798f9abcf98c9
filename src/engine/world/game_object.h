#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/life_token.h"
#include "engine/core/type_key.h"
#include "engine/world/component.h"
#include "engine/world/transform.h"

namespace coil {

class Component;
class World;

// A named thing in the world with a transform and components. Objects are made by the world
// (World::CreateObject) and destroyed by it at a fixed point of the frame.
class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date by SetActive and SetParent, so reading it costs nothing.
  bool activeInHierarchy() const {
    assert(activeInHierarchy_ == ActiveUpTheChain() && "the cached activity missed a SetActive or SetParent");
    return activeInHierarchy_;
  }
  // Activating an object for the first time creates and starts its components.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }
  bool isDestroyed() const { return pendingDestroy_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  // Game code asks the same objects for the same kinds every frame: answers are remembered
  // until a component is added or destroyed, so a repeated ask costs no dynamic_cast.
  template <class T>
  T* GetComponent() const {
    for (const Lookup& known : lookups_) {
      if (known.kind == TYPE_KEY<T>) return static_cast<T*>(known.component);
    }
    T* found = nullptr;
    for (auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->pendingDestroy_) {
        found = typed;
        break;
      }
    }
    lookups_.push_back({TYPE_KEY<T>, found});
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->pendingDestroy_) found.push_back(typed);
    }
    return found;
  }
  // This object first, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.children()) {
      if (auto* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  LifeToken::Watch Watcher() const { return life_.Watcher(); }

 private:
  friend class World;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  bool ActiveUpTheChain() const;
  // After components_ or a component's pendingDestroy_ changed.
  void ForgetLookups() { lookups_.clear(); }
  // Recomputes the cached bit after this object's active flag or parent changed.
  void RefreshActiveInHierarchy();

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ of this object and of every ancestor
  bool pendingDestroy_ = false;
  bool keptAcrossLoads_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  struct Lookup {
    const void* kind;  // TYPE_KEY of the kind asked for
    void* component;   // the answer, as that kind; null when there is none
  };
  mutable std::vector<Lookup> lookups_;
  LifeToken life_;
};

inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !pendingDestroy_ && object_->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace coil
