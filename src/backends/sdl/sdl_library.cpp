#include "backends/sdl/sdl_library.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <stdexcept>

namespace coil {

std::string SdlError() {
  const char* text = SDL_GetError();
  return text && *text ? text : "no reason given";
}

SdlLibrary::SdlLibrary(Options options) {
  // Touch arrives as mouse events too; handling only those gives one tap per touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (options.video) flags |= SDL_INIT_VIDEO;
  if (SDL_Init(flags) != 0) throw std::runtime_error("SDL could not start: " + SdlError());
  video_ = options.video;
  if (options.audio) audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (options.video) haptic_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (TTF_Init() != 0) {
    SDL_Quit();
    throw std::runtime_error(std::string("SDL_ttf could not start: ") + TTF_GetError());
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    // SVG needs no init; PNG is for screenshots only, and IMG_SavePNG works without it.
  }
}

SdlLibrary::~SdlLibrary() {
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
}

}  // namespace coil
