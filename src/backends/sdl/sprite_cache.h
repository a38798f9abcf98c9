#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <tuple>

namespace coil {

class AssetLibrary;
class DebugLog;
struct RuntimeSprite;
struct RuntimeSprites;

// SVG pictures rasterised for one renderer at the exact pixel sizes they are drawn at, so the
// software renderer copies them without scaling. A picture that grows or shrinks makes a
// raster per size; the cache starts afresh when it holds too many.
class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, AssetLibrary& assets) : renderer_(renderer), assets_(assets) {}
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture rasterised to `width` × `height` pixels, or null when it is missing or
  // unreadable (logged once).
  SDL_Texture* Get(const std::string& id, int width, int height, DebugLog* log);
  // Width / height of the picture's own view box; 1 when missing.
  float Aspect(const std::string& id, DebugLog* log);
  std::size_t size() const { return textures_.size(); }
  // Pictures that came at run time (profile pictures), looked up before the asset folder.
  void SetRuntimeSprites(const RuntimeSprites* sprites) { runtime_ = sprites; }

  static int RoundUpSize(int pixels);

 private:
  static constexpr std::size_t MAX_TEXTURES = 400;
  void Clear();

  SDL_Renderer* renderer_;
  AssetLibrary& assets_;
  std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures_;
  std::map<std::string, bool> unreadable_;  // ids whose SVG failed to rasterise, logged once
  SDL_Texture* RuntimeTexture(const std::string& id, const RuntimeSprite& pixels, DebugLog* log);
  const RuntimeSprites* runtime_ = nullptr;
  struct RuntimeEntry {
    const RuntimeSprite* pixels;
    SDL_Texture* texture;
  };
  std::map<std::string, RuntimeEntry> runtimeTextures_;
};

}  // namespace coil
