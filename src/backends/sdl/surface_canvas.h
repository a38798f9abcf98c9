#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl/asset_library.h"
#include "backends/sdl/scene_painter.h"
#include "backends/sdl/view_mapping.h"
#include "engine/app/frame_renderer.h"

namespace coil {

// Draws the world into a memory surface through SDL's software renderer: screenshots and tests
// with no display, with the same painter the window uses.
class SurfaceCanvas : public FrameRenderer {
 public:
  SurfaceCanvas(int width, int height, std::filesystem::path assetRoot);
  ~SurfaceCanvas() override;
  SurfaceCanvas(const SurfaceCanvas&) = delete;
  SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

  void Draw(World& world) override;

  const ViewMapping& view() const { return view_; }
  SDL_Surface* surface() const { return surface_; }
  ScenePainter& painter() { return *painter_; }
  // The pixel at (x, y), y down, as opaque RGB.
  Color PixelAt(int x, int y) const;
  Color PixelAtScene(Vec2 scene) const;
  // Throws with the file and SDL's reason when it cannot be written.
  void SavePng(const std::filesystem::path& file) const;

 private:
  ViewMapping view_;
  AssetLibrary assets_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<ScenePainter> painter_;
};

}  // namespace coil
