#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/sdl/sprite_cache.h"
#include "backends/sdl/text_painter.h"
#include "backends/sdl/view_mapping.h"
#include "engine/ui/image.h"

namespace coil {

class AssetLibrary;
class Button;
class DebugLog;
class Graphic;
class World;

struct PaintOptions {
  const Button* pressed = nullptr;  // drawn in its pressed colour while the pointer holds it
  Vec2 shake;                       // pixels the whole view is offset by (vibration stand-in)
};

// Draws what a world shows, in the engine's draw order, onto one SDL renderer: a window's or a
// software renderer's surface, with the same code.
class ScenePainter {
 public:
  static constexpr Color BARS = {0.05f, 0.06f, 0.12f, 1};       // outside the view (letterboxing)
  static constexpr Color BACKGROUND = {0.13f, 0.2f, 0.36f, 1};  // behind the scene's own pictures

  ScenePainter(SDL_Renderer* renderer, AssetLibrary& assets, std::filesystem::path fontDir = TextPainter::DefaultFontDir());

  ~ScenePainter();
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  void Paint(World& world, const ViewMapping& view, const PaintOptions& options = {});
  // Paints the draw order already taken for this frame (a window takes it for its fingerprint).
  void Paint(World& world, const std::vector<Graphic*>& order, const ViewMapping& view, const PaintOptions& options);

  // With the cache on, the longest run at the bottom of the draw order that stays the same from
  // frame to frame (the board, its ladders, snakes and numbers) is kept painted in a texture and
  // copied, so a frame paints only what changes. The picture is the same either way.
  void SetLayerCache(bool on);
  // The cached texture may be gone (the renderer lost its targets): paint it afresh.
  void ForgetLayerCache() { DropCache(); }
  // Graphics the last Paint took from the cache instead of painting them.
  std::size_t cachedGraphics() const { return cached_.size(); }

  // Changes whenever what Paint would draw changes, so a window can skip identical frames.
  static std::uint64_t Fingerprint(const std::vector<Graphic*>& order, const ViewMapping& view,
                                   const PaintOptions& options);

  SpriteCache& sprites() { return sprites_; }

 private:
  static std::uint64_t GraphicPrint(Graphic& graphic);
  void PaintBackground(const ViewMapping& view);
  void PaintFrom(const std::vector<Graphic*>& order, std::size_t first, const ViewMapping& view,
                 const PaintOptions& options, DebugLog& log);
  void RebuildCache(const std::vector<Graphic*>& order, const std::vector<std::uint64_t>& prints, std::size_t count,
                    std::uint64_t frame, const ViewMapping& view, const PaintOptions& options, DebugLog& log);
  void DropCache();
  void DrawGraphic(Graphic& graphic, const ViewMapping& view, const PaintOptions& options, DebugLog& log);
  struct Picture {
    const std::string* sprite;
    PixelRect rect;
    Color color;
    bool flipX = false;
    bool flipY = false;
    Image::FillMethod fill = Image::FillMethod::None;
    float fillAmount = 1;
    bool preserveAspect = false;
    float rotation = 0;  // degrees counter-clockwise
  };
  void DrawPicture(Picture picture, DebugLog& log);
  void FillPart(SDL_Texture* texture, const Picture& picture);
  void FillRadial(SDL_Texture* texture, const Picture& picture);

  SDL_Renderer* renderer_;
  SpriteCache sprites_;
  TextPainter text_;

  // The layer cache: what its texture holds, and how the last frame looked.
  static constexpr int GROW_AFTER_FRAMES = 30;  // a longer still run must hold this long to be cached
  bool cacheOn_ = false;
  SDL_Texture* cache_ = nullptr;
  std::vector<std::uint64_t> cached_;      // prints of the graphics in the texture, in order
  std::uint64_t cachedFrame_ = 0;          // view and shake the texture was painted for
  std::vector<std::uint64_t> lastPrints_;  // the last frame's graphics
  std::uint64_t lastFrame_ = 0;
  int longerStillFor_ = 0;                 // frames a still run longer than the cached one has held
};

}  // namespace coil
