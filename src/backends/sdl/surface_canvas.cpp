/*
 * Paints a world into a memory surface and lets callers read pixels back or save them as PNG. Draw
 * must come first, since the readers look straight at the surface it fills. The surface, the
 * renderer on it and the painter are built in that order and torn down in reverse.
 */
#include "backends/sdl/surface_canvas.h"

#include <SDL_image.h>

#include <cmath>
#include <stdexcept>

#include "backends/sdl/sdl_library.h"

namespace coil {

SurfaceCanvas::SurfaceCanvas(int width, int height, std::filesystem::path assetRoot)
    : view_(width, height), assets_(std::move(assetRoot)) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) throw std::runtime_error("Cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " surface: " + SdlError());
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    // The destructor does not run when a constructor throws, so the surface is released by hand.
    SDL_FreeSurface(surface_);
    throw std::runtime_error("Cannot make a software renderer: " + SdlError());
  }
  painter_ = std::make_unique<ScenePainter>(renderer_, assets_);
}

SurfaceCanvas::~SurfaceCanvas() {
  painter_.reset();  // its textures belong to the renderer
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

void SurfaceCanvas::Draw(World& world) {
  painter_->Paint(world, view_);
  // SDL may queue draw calls; presenting carries them out on the surface.
  SDL_RenderPresent(renderer_);
}

Color SurfaceCanvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color::Clear();
  // Pitch counts bytes and can exceed width times 4, so the row is found in bytes before indexing
  // 32-bit pixels.
  auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface_->format, &r, &g, &b);
  return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

Color SurfaceCanvas::PixelAtScene(Vec2 scene) const {
  Vec2 p = view_.ToPixel(scene);
  // Floor sends -0.5 to -1, which is outside; a plain cast would give pixel 0.
  return PixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

void SurfaceCanvas::SavePng(const std::filesystem::path& file) const {
  if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
    throw std::runtime_error("Cannot write " + file.string() + ": " + IMG_GetError());
  }
}

}  // namespace coil
