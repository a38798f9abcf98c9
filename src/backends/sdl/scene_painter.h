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

  void Paint(World& world, const ViewMapping& view, const PaintOptions& options = {});

  // Changes whenever what Paint would draw changes, so a window can skip identical frames.
  static std::uint64_t Fingerprint(const std::vector<Graphic*>& order, const ViewMapping& view,
                                   const PaintOptions& options);

  SpriteCache& sprites() { return sprites_; }

 private:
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
  };
  void DrawPicture(Picture picture, DebugLog& log);
  void FillPart(SDL_Texture* texture, const Picture& picture);
  void FillRadial(SDL_Texture* texture, const Picture& picture);

  SDL_Renderer* renderer_;
  SpriteCache sprites_;
  TextPainter text_;
};

}  // namespace coil
