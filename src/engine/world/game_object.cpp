/*
 * Keeps each object's cached activity in step with its own flag and its ancestors' flags.
 * SetActive changes the flag, refreshes the subtree and only then tells the world, which therefore
 * sees up-to-date activity throughout.
 */
#include "engine/world/game_object.h"

#include "engine/world/component.h"
#include "engine/world/world.h"

namespace coil {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveUpTheChain() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (!t->gameObject().activeSelf_) return false;
  }
  return true;
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  // Reads the parent's cached bit, so a parent must be refreshed before its children, as the
  // recursion below does.
  bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  // Descendants depend only on this bit and their own flags: unchanged here, unchanged there.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (Transform* child : transform_.children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_ || pendingDestroy_) return;
  // Must be read before the flag changes, since the world is told the old state.
  bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  world_.OnHierarchyActivityMaybeChanged(*this, wasActive);
}

void GameObject::Attach(std::unique_ptr<Component> component) { world_.Attach(*this, std::move(component)); }

}  // namespace coil
