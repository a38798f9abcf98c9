/*
 * Paints a world's graphics in draw order, later ones over earlier ones, and can keep the
 * unchanged bottom of the picture in a texture. Paint compares a print of each graphic with the
 * previous frame's, decides whether the cached run still holds, and draws only what lies above it.
 * PaintFrom sends each graphic through DrawGraphic, which turns images and sprites into a Picture
 * for DrawPicture and its two fill methods. The same prints make up Fingerprint, by which a caller
 * can tell that a frame need not be painted at all.
 */
#include "backends/sdl/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "backends/sdl/color_bytes.h"
#include "engine/app/app.h"
#include "engine/render/runtime_sprites.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

namespace {
void SetDrawColor(SDL_Renderer* renderer, Color c) {
  SDL_SetRenderDrawColor(renderer, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a));
}

SDL_FRect ToSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

// A mirrored transform (negative scale) draws mirrored, as flipX/flipY do.
bool Mirrored(float scale) { return scale < 0; }
}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer, AssetLibrary& assets, std::filesystem::path fontDir)
    : renderer_(renderer), sprites_(renderer, assets), text_(renderer, std::move(fontDir)) {}

// The cache is a texture of renderer_, so the painter has to go before the renderer does.
ScenePainter::~ScenePainter() { DropCache(); }

void ScenePainter::SetLayerCache(bool on) {
  // Switching on builds nothing yet; Paint fills the cache once it has found a still run.
  cacheOn_ = on;
  if (!on) DropCache();
}

void ScenePainter::DropCache() {
  if (cache_) SDL_DestroyTexture(cache_);
  cache_ = nullptr;
  // Texture and prints go together: a cached_ that is not empty promises that cache_ holds exactly
  // those graphics.
  cached_.clear();
}

void ScenePainter::Paint(World& world, const ViewMapping& view, const PaintOptions& options) {
  Paint(world, DrawOrder(world), view, options);
}

void ScenePainter::Paint(World& world, const std::vector<Graphic*>& order, const ViewMapping& view,
                         const PaintOptions& options) {
  DebugLog& log = world.app().log();
  // Handed over on each paint because the world, and with it the app that owns the runtime
  // sprites, is an argument.
  sprites_.SetRuntimeSprites(&world.app().Shared<RuntimeSprites>());
  if (!cacheOn_) {
    PaintBackground(view);
    PaintFrom(order, 0, view, options, log);
    return;
  }
  // The frame as a whole (size, shake, pressed button) and each graphic, printed.
  std::uint64_t frame = Fingerprint({}, view, options);
  // With 14 graphics of which only the last moves, the first frame has no earlier prints, so still
  // is 0 and everything is painted. The second finds still = 13, caches those 13 and draws just
  // the fourteenth over the copy.
  std::vector<std::uint64_t> prints;
  prints.reserve(order.size());
  for (Graphic* g : order) prints.push_back(GraphicPrint(*g));

  std::size_t still = 0;  // graphics at the bottom that look as they did last frame
  if (frame == lastFrame_) {
    while (still < prints.size() && still < lastPrints_.size() && prints[still] == lastPrints_[still]) ++still;
  }
  // The cache holds if size, shake and pressed button are the same and every cached print matches
  // the graphic now in its place. The size test must come first, or std::equal would read past the
  // end of prints.
  bool valid = cache_ && frame == cachedFrame_ && cached_.size() <= prints.size() &&
               std::equal(cached_.begin(), cached_.end(), prints.begin());
  // Counts consecutive painted frames in which more graphics held still than are cached; one frame
  // without that starts the count again.
  longerStillFor_ = valid && still > cached_.size() ? longerStillFor_ + 1 : 0;
  if (!valid) cached_.clear();
  // A run that changed is painted again only once it has held still for a frame; a still run
  // that grew is taken in only after it has held a while, so moving pieces cause no churn.
  if ((!valid && still > 0) || longerStillFor_ >= GROW_AFTER_FRAMES) {
    RebuildCache(order, prints, still, frame, view, options, log);
    longerStillFor_ = 0;
  }
  if (!cached_.empty()) {
    // The cached picture covers the whole output, bars included, so no clip may cut it.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, cache_, nullptr, nullptr);
  } else {
    PaintBackground(view);
  }
  // Graphics already in the copy are skipped; with an empty cache this starts at 0 and draws them
  // all.
  PaintFrom(order, cached_.size(), view, options, log);
  lastPrints_ = std::move(prints);
  lastFrame_ = frame;
}

// Paints the background and the lowest count graphics into the cache texture, then records their
// prints. On either failure DropCache has emptied cached_, so Paint goes on to draw the whole
// frame directly.
void ScenePainter::RebuildCache(const std::vector<Graphic*>& order, const std::vector<std::uint64_t>& prints,
                                std::size_t count, std::uint64_t frame, const ViewMapping& view,
                                const PaintOptions& options, DebugLog& log) {
  int w = 0, h = 0;
  if (cache_) SDL_QueryTexture(cache_, nullptr, nullptr, &w, &h);
  // Without a texture w and h are still 0, so this also covers the first build; a texture of the
  // right size is reused.
  if (w != view.pixelWidth() || h != view.pixelHeight()) {
    DropCache();
    cache_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, view.pixelWidth(),
                               view.pixelHeight());
    if (!cache_) return;  // no render targets here: every frame is painted whole
    // The copy replaces the output's pixels instead of blending with the previous frame.
    SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(renderer_, cache_) != 0) {
    DropCache();
    return;
  }
  PaintBackground(view);
  // PaintFrom draws to the end of its list, so the run is cut out into a list of its own.
  std::vector<Graphic*> bottom(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
  PaintFrom(bottom, 0, view, options, log);
  // The window must be the target again before Paint copies the texture, which cannot be drawn
  // into itself.
  SDL_SetRenderTarget(renderer_, nullptr);
  cached_.assign(prints.begin(), prints.begin() + static_cast<std::ptrdiff_t>(count));
  cachedFrame_ = frame;
}

namespace {
// Limits drawing to the scene's part of the output, so graphics reaching past its edge do not run
// over the bars.
void ClipToView(SDL_Renderer* renderer, const ViewMapping& view) {
  PixelRect port = view.viewport();
  SDL_Rect clip{static_cast<int>(std::floor(port.x)), static_cast<int>(std::floor(port.y)),
                static_cast<int>(std::ceil(port.w)), static_cast<int>(std::ceil(port.h))};
  SDL_RenderSetClipRect(renderer, &clip);
}
}  // namespace

// Clears everything to the bar colour, then fills the viewport over it. The clip is left on the
// viewport; PaintFrom sets it again and lifts it when done.
void ScenePainter::PaintBackground(const ViewMapping& view) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SetDrawColor(renderer_, BARS);
  SDL_RenderClear(renderer_);
  ClipToView(renderer_, view);
  SetDrawColor(renderer_, BACKGROUND);
  SDL_FRect full = ToSdl(view.viewport());
  SDL_RenderFillRectF(renderer_, &full);
}

void ScenePainter::PaintFrom(const std::vector<Graphic*>& order, std::size_t first, const ViewMapping& view,
                             const PaintOptions& options, DebugLog& log) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  ClipToView(renderer_, view);
  for (std::size_t i = first; i < order.size(); ++i) DrawGraphic(*order[i], view, options, log);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Converts the graphic's world rectangle to pixels, adds the shake and draws by concrete type. A
// graphic that is none of the three types draws nothing.
void ScenePainter::DrawGraphic(Graphic& graphic, const ViewMapping& view, const PaintOptions& options, DebugLog& log) {
  const Transform& t = graphic.transform();
  PixelRect rect = view.ToPixel(WorldRect(t));
  rect.x += options.shake.x;
  rect.y += options.shake.y;
  if (rect.w <= 0 && rect.h <= 0) return;
  Vec3 scale = t.lossyScale();

  if (auto* text = dynamic_cast<Text*>(&graphic)) {
    // Font size is in world units: 0.5 at scale 2 and 100 pixels per unit gives a 100 pixel line.
    // The absolute value keeps the height positive under a mirrored scale.
    float lineHeight = text->fontSize * std::fabs(scale.y) * view.pixelsPerUnit();
    if (text->maxCharacters > 0) {
      text_.Draw(Ellipsize(text->text, text->maxCharacters), rect, lineHeight, text->align, text->bold, text->color,
                 &log);
    } else {
      text_.Draw(text->text, rect, lineHeight, text->align, text->bold, text->color, &log);
    }
    return;
  }
  if (auto* image = dynamic_cast<Image*>(&graphic)) {
    Color color = image->color;
    if (const Button* button = image->gameObject().GetComponent<Button>(); button && button->enabled()) {
      // The pressed colour needs both the press and an interactable button; otherwise the button's
      // own state decides. The result tints the image's colour, so white leaves it as it is.
      Color state = button == options.pressed && button->interactable ? button->pressedColor : button->StateColor();
      color = Multiply(color, state);
    }
    DrawPicture({&image->sprite, rect, color, Mirrored(scale.x), Mirrored(scale.y), image->fillMethod,
                 image->fillAmount, image->preserveAspect, image->rotation},
                log);
    return;
  }
  if (auto* sprite = dynamic_cast<SpriteRenderer*>(&graphic)) {
    if (sprite->clipTo) {
      // SDL holds one clip rectangle, and setting this one replaces the viewport's, so the two are
      // intersected first. An area from -20 to 80 in a viewport from 0 to 540 leaves 0 to 80. The
      // shake is added afterwards, so the clip moves with the sprite.
      PixelRect area = view.ToPixel(WorldRect(*sprite->clipTo));
      PixelRect port = view.viewport();
      const float left = std::max(area.x, port.x), top = std::max(area.y, port.y);
      const float right = std::min(area.x + area.w, port.x + port.w), bottom = std::min(area.y + area.h, port.y + port.h);
      if (right <= left || bottom <= top) return;
      SDL_Rect clip{static_cast<int>(std::lround(left + options.shake.x)), static_cast<int>(std::lround(top + options.shake.y)),
                    static_cast<int>(std::lround(right - left)), static_cast<int>(std::lround(bottom - top))};
      SDL_RenderSetClipRect(renderer_, &clip);
    }
    // A flip and a mirrored scale cancel out, hence the inequality.
    DrawPicture({&sprite->sprite, rect, sprite->color, sprite->flipX != Mirrored(scale.x),
                 sprite->flipY != Mirrored(scale.y)},
                log);
    // Without this, the graphics that follow would be cut to this sprite's area.
    if (sprite->clipTo) ClipToView(renderer_, view);
  }
}

// Takes the picture by value because fitting the aspect changes its rectangle. With no sprite name
// or no texture it draws a plain rectangle in the picture's colour.
void ScenePainter::DrawPicture(Picture picture, DebugLog& log) {
  if (picture.color.a <= 0) return;
  SDL_Texture* texture = nullptr;
  if (!picture.sprite->empty()) {
    if (picture.preserveAspect) {
      float aspect = sprites_.Aspect(*picture.sprite, &log);
      PixelRect& r = picture.rect;
      // Shrinks the longer side and centres the rest: a 200 by 100 rectangle with aspect 1 becomes
      // 100 wide and moves 50 to the right. The lower bound on the height avoids dividing by zero.
      if (r.w / std::max(r.h, 0.001f) > aspect) {
        float w = r.h * aspect;
        r.x += (r.w - w) / 2;
        r.w = w;
      } else {
        float h = r.w / aspect;
        r.y += (r.h - h) / 2;
        r.h = h;
      }
    }
    // Asked for only now, so that the size requested is the one left after the aspect was fitted.
    texture = sprites_.Get(*picture.sprite, static_cast<int>(std::lround(picture.rect.w)),
                           static_cast<int>(std::lround(picture.rect.h)), &log);
  }
  if (texture) {
    // Colour and alpha mods stay on a texture between draws, so both are set every time.
    SDL_SetTextureColorMod(texture, ColorByte(picture.color.r), ColorByte(picture.color.g), ColorByte(picture.color.b));
    SDL_SetTextureAlphaMod(texture, ColorByte(picture.color.a));
  } else {
    SetDrawColor(renderer_, picture.color);
  }
  if (picture.fill == Image::FillMethod::Radial) {
    FillRadial(texture, picture);
  } else {
    FillPart(texture, picture);
  }
}

// Horizontal fills grow from the left, vertical ones from the bottom; no fill draws it whole.
void ScenePainter::FillPart(SDL_Texture* texture, const Picture& picture) {
  float amount = picture.fill == Image::FillMethod::None ? 1.0f : std::clamp(picture.fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  PixelRect dest = picture.rect;
  SDL_Rect src{0, 0, 0, 0};
  if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &src.w, &src.h);
  if (picture.fill == Image::FillMethod::Horizontal) {
    dest.w *= amount;
    // The source shrinks with the target, so the picture is uncovered, not squeezed: at 0.25 a 200
    // pixel wide texture shows its first 50 columns. At least one column is kept, since a tiny
    // amount would round to none.
    src.w = std::max(1, static_cast<int>(std::lround(src.w * amount)));
  } else if (picture.fill == Image::FillMethod::Vertical) {
    dest.y += dest.h * (1 - amount);
    dest.h *= amount;
    int shown = std::max(1, static_cast<int>(std::lround(src.h * amount)));
    // Source rows count from the top, so the shown part starts low: 80 rows at 0.25 show 20, from
    // row 60 on, while the target's top moves down by three quarters of its height.
    src.y = src.h - shown;
    src.h = shown;
  }
  SDL_FRect d = ToSdl(dest);
  if (!texture) {
    SDL_RenderFillRectF(renderer_, &d);
    return;
  }
  int flip = (picture.flipX ? SDL_FLIP_HORIZONTAL : 0) | (picture.flipY ? SDL_FLIP_VERTICAL : 0);
  // Whole pixels let the software renderer copy rows straight instead of resampling.
  d = {std::round(d.x), std::round(d.y), std::round(d.w), std::round(d.h)};
  if (flip == 0 && picture.rotation == 0) {
    SDL_RenderCopyF(renderer_, texture, &src, &d);  // the software renderer's mirrored path is far slower
  } else {
    // SDL turns clockwise for positive angles, so the minus makes a positive rotation
    // counterclockwise. The null centre means turning about the middle of the target.
    SDL_RenderCopyExF(renderer_, texture, &src, &d, -picture.rotation, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
}

// A clock hand sweeping clockwise from twelve o'clock: a triangle fan over the rectangle.
void ScenePainter::FillRadial(SDL_Texture* texture, const Picture& picture) {
  float amount = std::clamp(picture.fillAmount, 0.0f, 1.0f);
  if (amount <= 0) return;
  const PixelRect& r = picture.rect;
  float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  float hw = r.w / 2, hh = r.h / 2;
  // The tint travels in the vertices; the texture's own colour mod would apply it twice.
  SDL_Color color = ToSdl(picture.color);
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }

  // Follows a ray from the centre to the rectangle's edge, taking the nearer of the side and the
  // top or bottom. In a 200 by 100 rectangle, angle 0 travels 50 to the middle of the top and a
  // quarter turn travels 100 to the middle of the right side. The 1e9 stands in for a division by
  // nearly zero when the ray runs parallel to an edge.
  auto vertexAt = [&](float angle) {
    float dx = std::sin(angle), dy = -std::cos(angle);  // pixels, y down
    float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
    float px = cx + dx * t, py = cy + dy * t;
    float u = (px - r.x) / r.w, v = (py - r.y) / r.h;
    if (picture.flipX) u = 1 - u;
    if (picture.flipY) v = 1 - v;
    return SDL_Vertex{{px, py}, color, {u, v}};
  };
  constexpr float TWO_PI = 6.2831853f;
  float end = amount * TWO_PI;
  // Rays every few degrees plus the corners, so the edge follows the rectangle exactly.
  std::vector<float> angles;
  // 72 steps to the full turn, so one ray every 5 degrees.
  for (float a = 0; a < end; a += TWO_PI / 72) angles.push_back(a);
  // Measured from twelve o'clock: 45 degrees for a square, about 63 for a rectangle twice as wide
  // as high. The other three corners follow by symmetry.
  float corner = std::atan2(hw, hh);
  for (float c : {corner, TWO_PI / 2 - corner, TWO_PI / 2 + corner, TWO_PI - corner}) {
    if (c < end) angles.push_back(c);
  }
  angles.push_back(end);
  // Neighbouring angles become the two outer points of a triangle, so they must be in order. A
  // corner that falls on a step merely adds a triangle without area.
  std::sort(angles.begin(), angles.end());

  std::vector<SDL_Vertex> vertices;
  SDL_Vertex centre{{cx, cy}, color, {0.5f, 0.5f}};
  for (std::size_t i = 1; i < angles.size(); ++i) {
    vertices.push_back(centre);
    vertices.push_back(vertexAt(angles[i - 1]));
    vertices.push_back(vertexAt(angles[i]));
  }
  SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
}

// Hashes the view, the options and the print of each graphic in order, so a changed stacking order
// counts as a change. Paint passes an empty list to get the part that concerns the frame as a
// whole.
std::uint64_t ScenePainter::Fingerprint(const std::vector<Graphic*>& order, const ViewMapping& view,
                                        const PaintOptions& options) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  // Floats count in steps of 1/4096, so values that round to the same step are taken as equal and
  // cause no repaint.
  auto mixFloat = [&mix](float f) { mix(static_cast<std::uint64_t>(std::lround(f * 4096.0f))); };
  // Width goes in the upper 32 bits and height in the lower, so 540 by 960 and 960 by 540 differ.
  mix(static_cast<std::uint64_t>(view.pixelWidth()) << 32 | static_cast<std::uint32_t>(view.pixelHeight()));
  mix(reinterpret_cast<std::uintptr_t>(options.pressed));
  mixFloat(options.shake.x);
  mixFloat(options.shake.y);
  for (Graphic* g : order) mix(GraphicPrint(*g));
  return h;
}

// Everything about one graphic that its pixels depend on, apart from the view, the shake and
// the pressed button.
std::uint64_t ScenePainter::GraphicPrint(Graphic& g) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  auto mixFloat = [&mix](float f) { mix(static_cast<std::uint64_t>(std::lround(f * 4096.0f))); };
  auto mixColor = [&mixFloat](Color c) {
    mixFloat(c.r);
    mixFloat(c.g);
    mixFloat(c.b);
    mixFloat(c.a);
  };
  std::hash<std::string> text;
  // The address tells apart two graphics that look alike, so one replacing the other changes the
  // print.
  mix(reinterpret_cast<std::uintptr_t>(&g));
  Rect r = WorldRect(g.transform());
  Vec3 s = g.transform().lossyScale();
  for (float f : {r.min.x, r.min.y, r.max.x, r.max.y, s.x, s.y}) mixFloat(f);
  mixColor(g.color);
  if (auto* t = dynamic_cast<Text*>(&g)) {
    mix(text(t->text));
    mixFloat(t->fontSize);
    // Doubling leaves the lowest bit free for the flag, so each pair of alignment and boldness has
    // its own number.
    mix(static_cast<std::uint64_t>(t->align) * 2 + t->bold);
  } else if (auto* image = dynamic_cast<Image*>(&g)) {
    mix(text(image->sprite));
    mix(static_cast<std::uint64_t>(image->fillMethod) * 2 + image->preserveAspect);
    mixFloat(image->fillAmount);
    if (const Button* b = image->gameObject().GetComponent<Button>(); b && b->enabled()) {
      // A button's state tints its image in DrawGraphic, so a state change has to alter the print
      // although the image itself did not change.
      mixColor(b->StateColor());
      mix(b->interactable);
    }
  } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(&g)) {
    mix(text(sprite->sprite));
    mix(static_cast<std::uint64_t>(sprite->flipX) * 2 + sprite->flipY);
    if (sprite->clipTo) {
      // The clip area can move while the sprite stands still, and that changes which pixels show.
      Rect clip = WorldRect(*sprite->clipTo);
      for (float f : {clip.min.x, clip.min.y, clip.max.x, clip.max.y}) mixFloat(f);
    }
  }
  return h;
}

}  // namespace coil
