#include "backends/sdl/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>

#include "backends/sdl/asset_library.h"
#include "engine/log/debug_log.h"

namespace coil {

SpriteCache::~SpriteCache() { Clear(); }

void SpriteCache::Clear() {
  for (auto& [key, texture] : textures_) SDL_DestroyTexture(texture);
  textures_.clear();
}

int SpriteCache::RoundUpSize(int pixels) { return std::clamp(pixels, 1, 4096); }

float SpriteCache::Aspect(const std::string& id, DebugLog* log) {
  const AssetLibrary::Picture* picture = assets_.Find(id, log);
  return picture ? picture->aspect : 1.0f;
}

SDL_Texture* SpriteCache::Get(const std::string& id, int width, int height, DebugLog* log) {
  width = RoundUpSize(width);
  height = RoundUpSize(height);
  auto key = std::make_tuple(id, width, height);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  if (unreadable_.count(id)) return nullptr;

  const AssetLibrary::Picture* picture = assets_.Find(id, log);
  if (!picture) return nullptr;
  if (textures_.size() >= MAX_TEXTURES) Clear();

  SDL_RWops* rw = SDL_RWFromConstMem(picture->svg.data(), static_cast<int>(picture->svg.size()));
  SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!surface) {
    unreadable_[id] = true;
    if (log) log->LogError("Picture '" + id + "' could not be read as SVG: " + IMG_GetError());
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) {
    if (log) log->LogError("Picture '" + id + "' could not be made a texture: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_[key] = texture;
  return texture;
}

}  // namespace coil
