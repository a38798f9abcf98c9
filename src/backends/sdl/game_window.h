#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl/asset_library.h"
#include "backends/sdl/scene_painter.h"
#include "backends/sdl/view_mapping.h"
#include "engine/app/frame_renderer.h"
#include "engine/core/life_token.h"
#include "engine/ui/button.h"

namespace coil {

// The portrait window and its renderer. Draws at the drawable's full pixel size (sharp on
// high-DPI screens), letterboxed to the scene's shape, and skips frames that would look the
// same as the last one.
class GameWindow : public FrameRenderer {
 public:
  static constexpr int DEFAULT_WIDTH = 540;
  static constexpr int DEFAULT_HEIGHT = 960;

  struct Options {
    int width = DEFAULT_WIDTH;   // window points
    int height = DEFAULT_HEIGHT;
    std::filesystem::path assetRoot;
    bool software = false;  // SDL's software renderer even where a GPU is available
  };
  explicit GameWindow(const Options& options);
  ~GameWindow() override;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  void Draw(World& world) override;
  // What the window shows is what Draw would paint now (nothing changed after the last draw,
  // such as by a scene load at the end of the frame).
  bool ShowsCurrent(World& world) const;

  // Scene point under a window position given in window points (what mouse events carry).
  Vec2 ToScene(int windowX, int windowY) const;
  void SetPressed(Button* button);
  Button* pressed() const;
  void SetShake(Vec2 pixelsAt100) { shake_ = pixelsAt100; }
  // The next Draw paints even if nothing changed (resize, expose).
  void Invalidate() { dirty_ = true; }
  // The renderer lost its textures' contents: the next Draw paints everything afresh.
  void RenderTargetsLost() {
    painter_->ForgetLayerCache();
    dirty_ = true;
  }
  std::uint32_t windowId() const { return SDL_GetWindowID(window_); }
  ViewMapping CurrentView() const;
  // What the window shows now, as a PNG; throws with the reason when it cannot.
  void SaveScreenshot(const std::filesystem::path& file) const;
  std::int64_t paintedFrames() const { return painted_; }
  // SDL's name of the renderer in use ("software", "opengl", ...).
  const std::string& rendererName() const { return rendererName_; }
  ScenePainter& painter() { return *painter_; }
  std::int64_t skippedFrames() const { return skipped_; }

 private:
  static bool RasterisesOnTheCpu(SDL_Renderer* renderer);
  PaintOptions CurrentPaintOptions(const ViewMapping& view) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  AssetLibrary assets_;
  std::unique_ptr<ScenePainter> painter_;
  std::string rendererName_;
  Ref<Button> pressed_;
  Vec2 shake_;
  bool dirty_ = true;
  std::uint64_t lastFingerprint_ = 0;
  std::int64_t painted_ = 0;
  std::int64_t skipped_ = 0;
};

}  // namespace coil
