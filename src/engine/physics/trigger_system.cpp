#include "engine/physics/trigger_system.h"

#include <algorithm>

#include "engine/physics/trigger_area.h"
#include "engine/world/game_object.h"

namespace coil {

void TriggerSystem::Add(TriggerArea& area) {
  if (std::find(areas_.begin(), areas_.end(), &area) == areas_.end()) areas_.push_back(&area);
  areasChanged_ = true;
}

void TriggerSystem::Remove(TriggerArea& area) {
  std::erase(areas_, &area);
  areasChanged_ = true;
  // Parting by being switched off counts: a later overlap is a new one.
  std::erase_if(touching_, [&](const auto& pair) { return pair.first == &area || pair.second == &area; });
}

void TriggerSystem::Tell(TriggerArea& receiver, TriggerArea& other) {
  // Handlers may switch areas off or destroy objects: re-check before each call.
  auto& components = receiver.gameObject().components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (!receiver.isActiveAndEnabled() || !other.isActiveAndEnabled()) return;
    Component* c = components[i].get();
    if (c->isActiveAndEnabled()) c->OnTriggerEnter2D(other);
  }
}

bool TriggerSystem::Settled() {
  if (areasChanged_) return false;
  shapes_.clear();
  for (const TriggerArea* area : areas_) shapes_.push_back(TriggerShape::Of(*area));
  return shapes_ == lastShapes_;
}

bool TriggerSystem::Find() {
  // Overlap is a matter of shapes alone: the same areas in the same places touch as before,
  // and nothing new can begin (most frames: every piece at rest).
  if (Settled()) return false;
  if (areasChanged_) {
    shapes_.clear();
    for (const TriggerArea* area : areas_) shapes_.push_back(TriggerShape::Of(*area));
  }
  areasChanged_ = false;
  lastShapes_.swap(shapes_);
  now_.clear();
  entered_.clear();
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    for (std::size_t j = i + 1; j < areas_.size(); ++j) {
      TriggerArea* a = areas_[i];
      TriggerArea* b = areas_[j];
      if (&a->gameObject() == &b->gameObject() || !lastShapes_[i].Overlaps(lastShapes_[j])) continue;
      Pair key = a < b ? Pair{a, b} : Pair{b, a};
      now_.push_back(key);
      if (!std::binary_search(touching_.begin(), touching_.end(), key)) entered_.emplace_back(a, b);
    }
  }
  std::sort(now_.begin(), now_.end());
  touching_.swap(now_);
  return !entered_.empty();
}

bool TriggerSystem::TellEntered() {
  bool told = false;
  for (auto [a, b] : entered_) {
    if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    told = true;
    Tell(*a, *b);
    if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
    Tell(*b, *a);
  }
  entered_.clear();
  return told;
}

}  // namespace coil
