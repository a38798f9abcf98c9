#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace coil {

class DebugLog;

// The game's pictures: assets/<id>.svg, read once. Says when a picture is missing, once per id.
class AssetLibrary {
 public:
  struct Picture {
    std::string svg;      // the file's text
    float aspect = 1;     // width / height of its view box
  };

  explicit AssetLibrary(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // The picture of `id`, or null when there is no readable file; a miss is logged once per id.
  const Picture* Find(const std::string& id, DebugLog* log);
  std::filesystem::path PathOf(const std::string& id) const { return root_ / (id + ".svg"); }

  // The asset folder to use: an explicit one, else $COILRUSH_ASSETS, else the source tree's.
  static std::filesystem::path DefaultRoot(const std::string& explicitRoot = "");

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<Picture>> pictures_;
};

// The aspect (width / height) an SVG's viewBox, or its width and height, declare; 1 if neither.
float SvgAspect(const std::string& svg);

}  // namespace coil
