#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace coil {

class World;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  std::function<void(World&)> build;  // creates the scene's objects; hooks run after it returns
};

// The scenes of the game by name and build index.
class SceneRegistry {
 public:
  void Register(std::string name, int buildIndex, std::function<void(World&)> build);
  std::optional<SceneInfo> Find(const std::string& name) const;
  std::optional<SceneInfo> Find(int buildIndex) const;

 private:
  std::vector<SceneInfo> scenes_;
};

}  // namespace coil
