/*
 * Turns a picture id and a pixel size into a texture ready to copy. Ids found among the runtime
 * sprites come first and get one texture at their own size; other ids are rasterised from the
 * asset library's SVG, with a texture per id and size. The maps here own the textures, so they
 * must be emptied while the renderer still exists. Callers only borrow a pointer, and a later Get
 * may destroy it.
 */
#include "backends/sdl/sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>

#include "backends/sdl/asset_library.h"
#include "engine/log/debug_log.h"
#include "engine/render/runtime_sprites.h"

namespace coil {

SpriteCache::~SpriteCache() { Clear(); }

// Leaves unreadable_ alone, so a picture that failed once is not parsed or logged again after a
// purge.
void SpriteCache::Clear() {
  for (auto& [key, texture] : textures_) SDL_DestroyTexture(texture);
  textures_.clear();
  for (auto& [id, entry] : runtimeTextures_) SDL_DestroyTexture(entry.texture);
  runtimeTextures_.clear();
}

// Only limits the size: 0 becomes 1, 5000 becomes 4096, and sizes between stay as they are.
int SpriteCache::RoundUpSize(int pixels) { return std::clamp(pixels, 1, 4096); }

float SpriteCache::Aspect(const std::string& id, DebugLog* log) {
  if (const RuntimeSprite* pixels = runtime_ ? runtime_->Find(id) : nullptr) {
    return pixels->height > 0 ? static_cast<float>(pixels->width) / static_cast<float>(pixels->height) : 1.0f;
  }
  const AssetLibrary::Picture* picture = assets_.Find(id, log);
  return picture ? picture->aspect : 1.0f;
}

SDL_Texture* SpriteCache::Get(const std::string& id, int width, int height, DebugLog* log) {
  if (const RuntimeSprite* pixels = runtime_ ? runtime_->Find(id) : nullptr) return RuntimeTexture(id, *pixels, log);
  width = RoundUpSize(width);
  height = RoundUpSize(height);
  auto key = std::make_tuple(id, width, height);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  // Keyed by id alone: one failed raster rules the picture out at every size.
  if (unreadable_.count(id)) return nullptr;

  const AssetLibrary::Picture* picture = assets_.Find(id, log);
  if (!picture) return nullptr;
  // Runs before the new texture is made, so the purge cannot take the one about to be returned.
  if (textures_.size() >= MAX_TEXTURES) Clear();

  SDL_RWops* rw = SDL_RWFromConstMem(picture->svg.data(), static_cast<int>(picture->svg.size()));
  SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
  // The SVG loader leaves the stream open, so it is closed here whether or not loading worked.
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

SDL_Texture* SpriteCache::RuntimeTexture(const std::string& id, const RuntimeSprite& pixels, DebugLog* log) {
  if (auto it = runtimeTextures_.find(id); it != runtimeTextures_.end()) {
    // The sprite's address tells whether the id still means the same picture; another address
    // drops the old texture and builds a new one.
    if (it->second.pixels == &pixels) return it->second.texture;
    SDL_DestroyTexture(it->second.texture);
    runtimeTextures_.erase(it);
  }
  // Four bytes per pixel: a 10 by 5 sprite must hold exactly 200 bytes, or SDL would read past the
  // buffer's end.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgba.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4) {
    return nullptr;
  }
  // Scaled by the renderer: a photo has no size of its own to be drawn at.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                                            pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
  if (surface) SDL_FreeSurface(surface);
  if (!texture) {
    if (log) log->LogError("Picture '" + id + "' could not be made a texture: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  runtimeTextures_[id] = {&pixels, texture};
  return texture;
}

}  // namespace coil
