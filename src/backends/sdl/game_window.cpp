/*
 * Opens the window, picks a renderer and shows the world through a ScenePainter, but presents only
 * when something changed. Draw compares a fingerprint of the coming frame with the last one
 * painted, and dirty_ overrides that comparison when the window itself needs new pixels.
 * ShowsCurrent asks the same question without painting, so both must build the fingerprint from
 * the same view and paint options. CurrentView asks for the output size anew each time, which is
 * how a resize reaches painting and mouse positions.
 */
#include "backends/sdl/game_window.h"

#include <SDL_image.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "backends/sdl/sdl_library.h"
#include "engine/ui/hit_test.h"
#include "engine/world/world.h"

namespace coil {

GameWindow::GameWindow(const Options& options) : assets_(options.assetRoot) {
  window_ = SDL_CreateWindow("Coil Rush", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw std::runtime_error("Cannot open the game window: " + SdlError());
  SDL_SetWindowMinimumSize(window_, 180, 320);
  // With options.software set, renderer_ stays null here and the software branch below creates it.
  if (!options.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ && RasterisesOnTheCpu(renderer_)) {
    // GL drawn by the CPU costs several times what SDL's own software renderer does.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) {
    // The software renderer's picture goes straight to the window's own framebuffer, not
    // through a GL texture that the CPU would also have to draw.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    // The destructor does not run when a constructor throws, so the window has to be destroyed by
    // hand.
    SDL_DestroyWindow(window_);
    throw std::runtime_error("Cannot draw into the game window: " + SdlError());
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  rendererName_ = info.name ? info.name : "";
  painter_ = std::make_unique<ScenePainter>(renderer_, assets_);
  painter_->SetLayerCache(true);
}

// A GL renderer whose GL is a software rasteriser (no GPU: llvmpipe and the like).
bool GameWindow::RasterisesOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // When the renderer cannot be queried the answer is false, which keeps the one already created.
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  // The prefix also matches "opengles2"; other backends have no GL string to ask for.
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
  // The function is looked up at run time through SDL; if it is not found, the name stays empty
  // and no rasteriser matches.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString ? getString(GL_RENDERER_NAME) : nullptr;
  std::string name = text ? reinterpret_cast<const char*>(text) : "";
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"}) {
    if (name.find(cpu) != std::string::npos) return true;
  }
  return false;
}

GameWindow::~GameWindow() {
  painter_.reset();  // its textures belong to the renderer
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

ViewMapping GameWindow::CurrentView() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return ViewMapping(w, h);
}

Vec2 GameWindow::ToScene(int windowX, int windowY) const {
  int pointsW = 1, pointsH = 1;
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  ViewMapping view = CurrentView();
  // High-DPI: the drawable has more pixels than the window has points.
  float sx = static_cast<float>(view.pixelWidth()) / static_cast<float>(std::max(pointsW, 1));
  // The half added below aims at the middle of a window point: with 540 points over 1080 pixels, x
  // = 10 becomes 10.5 * 2 = 21 pixels.
  float sy = static_cast<float>(view.pixelHeight()) / static_cast<float>(std::max(pointsH, 1));
  return view.ToScene({(static_cast<float>(windowX) + 0.5f) * sx, (static_cast<float>(windowY) + 0.5f) * sy});
}

void GameWindow::SetPressed(Button* button) {
  pressed_ = Ref<Button>(button);
  dirty_ = true;
}

Button* GameWindow::pressed() const { return pressed_.get(); }

PaintOptions GameWindow::CurrentPaintOptions(const ViewMapping& view) const {
  // The shake is given in pixels at 100 pixels per unit, so at 50 pixels per unit an offset of 8
  // becomes 4 and looks equally strong.
  float unit = view.pixelsPerUnit() / 100.0f;
  return {pressed_.get(), {shake_.x * unit, shake_.y * unit}};
}

bool GameWindow::ShowsCurrent(World& world) const {
  ViewMapping view = CurrentView();
  return !dirty_ && ScenePainter::Fingerprint(DrawOrder(world), view, CurrentPaintOptions(view)) == lastFingerprint_;
}

void GameWindow::Draw(World& world) {
  ViewMapping view = CurrentView();
  PaintOptions options = CurrentPaintOptions(view);
  std::vector<Graphic*> order = DrawOrder(world);
  std::uint64_t fingerprint = ScenePainter::Fingerprint(order, view, options);
  // The fingerprint and the painting share one draw order, so what is recorded below is what was
  // painted. dirty_ starts true, which makes the first Draw paint whatever the fingerprint is.
  if (!dirty_ && fingerprint == lastFingerprint_) {
    ++skipped_;
    return;
  }
  painter_->Paint(world, order, view, options);
  SDL_RenderPresent(renderer_);
  lastFingerprint_ = fingerprint;
  dirty_ = false;
  ++painted_;
}

}  // namespace coil

namespace coil {

void GameWindow::SaveScreenshot(const std::filesystem::path& file) const {
  ViewMapping view = CurrentView();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, view.pixelWidth(), view.pixelHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) throw std::runtime_error("Cannot make a screenshot surface: " + SdlError());
  // The pixels are read in the surface's own format and pitch, so they can be saved without
  // conversion.
  int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
  int saved = read == 0 ? IMG_SavePNG(shot, file.string().c_str()) : -1;
  // Freed before either throw, so a failed read or write does not leak the surface.
  SDL_FreeSurface(shot);
  if (read != 0) throw std::runtime_error("Cannot read the window's pixels: " + SdlError());
  if (saved != 0) throw std::runtime_error("Cannot write " + file.string() + ": " + IMG_GetError());
}

}  // namespace coil
