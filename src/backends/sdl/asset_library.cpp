/*
 * Loads SVG files on demand and works out their aspect from the text of the root element. Find
 * keeps each result in pictures_, misses included, so a file is tried once per id; SvgAspect reads
 * the viewBox through RootAttribute and falls back to width and height.
 */
#include "backends/sdl/asset_library.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/log/debug_log.h"

namespace coil {

namespace {
// The value of attribute `name` on the root <svg> element, or empty.
std::string RootAttribute(const std::string& svg, const std::string& name) {
  std::size_t root = svg.find("<svg");
  if (root == std::string::npos) return {};
  std::size_t end = svg.find('>', root);
  std::size_t at = root;
  while (true) {
    // Searching for the name with "=" may still hit a longer name's tail, so the loop steps on
    // until white space precedes the match.
    at = svg.find(name + "=", at);
    if (at == std::string::npos || at > end) return {};
    // A whole attribute name, not the tail of a longer one.
    if (at > 0 && (svg[at - 1] == ' ' || svg[at - 1] == '\n' || svg[at - 1] == '\t')) break;
    at += name.size();
  }
  std::size_t open = at + name.size() + 1;
  if (open >= svg.size()) return {};
  char quote = svg[open];
  std::size_t close = svg.find(quote, open + 1);
  if (close == std::string::npos) return {};
  return svg.substr(open + 1, close - open - 1);
}
}  // namespace

float SvgAspect(const std::string& svg) {
  std::istringstream box(RootAttribute(svg, "viewBox"));
  float x = 0, y = 0, w = 0, h = 0;
  if (box >> x >> y >> w >> h && w > 0 && h > 0) return w / h;
  // strtof stops at a unit, so "120px" gives 120; a missing attribute gives 0 and leads to the
  // square default.
  float width = std::strtof(RootAttribute(svg, "width").c_str(), nullptr);
  float height = std::strtof(RootAttribute(svg, "height").c_str(), nullptr);
  if (width > 0 && height > 0) return width / height;
  return 1;
}

const AssetLibrary::Picture* AssetLibrary::Find(const std::string& id, DebugLog* log) {
  auto it = pictures_.find(id);
  if (it == pictures_.end()) {
    std::optional<Picture> picture;
    std::ifstream file(PathOf(id), std::ios::binary);
    if (file) {
      std::ostringstream text;
      text << file.rdbuf();
      picture = Picture{text.str(), SvgAspect(text.str())};
    } else if (log) {
      log->LogWarning("Missing picture '" + id + "' (" + PathOf(id).string() + "): drawn as a plain rectangle");
    }
    // A miss is stored as an empty optional, which stops later reads and warnings. Map nodes do
    // not move, so returned pointers survive later insertions.
    it = pictures_.emplace(id, std::move(picture)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::filesystem::path AssetLibrary::DefaultRoot(const std::string& explicitRoot) {
  if (!explicitRoot.empty()) return explicitRoot;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("COILRUSH_ASSETS"); env && *env) return env;
  return COILRUSH_ASSET_DIR;
}

}  // namespace coil
