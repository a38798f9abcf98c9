#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

namespace coil {

class AssetLibrary;
class DebugLog;

// SVG pictures rasterised for one renderer at the pixel sizes they are drawn at. Sizes are
// rounded up to a few steps so a growing or shrinking picture reuses rasters instead of
// making one per frame; the renderer scales the last few percent.
class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, AssetLibrary& assets) : renderer_(renderer), assets_(assets) {}
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture rasterised to about `width` × `height` pixels, or null when it is missing or
  // unreadable (logged once).
  SDL_Texture* Get(const std::string& id, int width, int height, DebugLog* log);
  // Width / height of the picture's own view box; 1 when missing.
  float Aspect(const std::string& id, DebugLog* log);
  std::size_t size() const { return textures_.size(); }

  static int RoundUpSize(int pixels);

 private:
  static constexpr std::size_t MAX_TEXTURES = 400;
  void Clear();

  SDL_Renderer* renderer_;
  AssetLibrary& assets_;
  std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures_;
  std::map<std::string, bool> unreadable_;  // ids whose SVG failed to rasterise, logged once
};

}  // namespace coil
