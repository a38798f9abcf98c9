/*
 * Keeps scenes in a list and refuses one that reuses a name or a build index, so a lookup has at
 * most one match.
 */
#include "engine/scene/scene_registry.h"

#include <stdexcept>

namespace coil {

void SceneRegistry::Register(std::string name, int buildIndex, std::function<void(World&)> build) {
  for (auto& s : scenes_) {
    if (s.name == name || s.buildIndex == buildIndex) {
      throw std::logic_error("scene registered twice: " + name);
    }
  }
  scenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

// Returns a copy, which stays valid when later registrations move the list's storage.
std::optional<SceneInfo> SceneRegistry::Find(const std::string& name) const {
  for (auto& s : scenes_) if (s.name == name) return s;
  return std::nullopt;
}

std::optional<SceneInfo> SceneRegistry::Find(int buildIndex) const {
  for (auto& s : scenes_) if (s.buildIndex == buildIndex) return s;
  return std::nullopt;
}

}  // namespace coil
