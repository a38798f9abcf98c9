#include "backends/sdl/desktop_loop.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/game_window.h"
#include "backends/sdl/mixer_audio_device.h"
#include "backends/sdl/vibrator.h"
#include "engine/app/app.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/input_field.h"

namespace coil {

double DesktopLoop::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void DesktopLoop::RunFrame(double seconds) {
  const std::int64_t painted = window_.paintedFrames();
  app_.Frame(seconds);
  ++frames_;
  if (app_.screen().vibrations > seenVibrations_) vibrator_.Vibrate(Now());
  seenVibrations_ = app_.screen().vibrations;
  window_.SetShake(vibrator_.ShakeOffset(Now()));
  if (app_.screen().keepAwake) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
  // A frame that painted nothing new, after which the window still shows the world as it is
  // (a scene load comes after the drawing) and nothing waits on time, is followed only by more
  // of the same until an event comes.
  idle_ = !background_ && window_.paintedFrames() == painted && !app_.NeedsFrames() && !vibrator_.shaking(Now()) &&
          window_.ShowsCurrent(app_.world());
  if (afterFrame) afterFrame();
}

void DesktopLoop::GoBackground(bool background) {
  if (background == background_) return;
  background_ = background;
  if (background) {
    backgroundSince_ = Now();
  } else {
    app_.time().PassInBackground(Now() - backgroundSince_);
  }
  app_.PushInput({background ? InputEvent::Kind::Pause : InputEvent::Kind::Resume, {}, {}, {}});
  if (audio_) audio_->PauseAll(background);
  window_.Invalidate();
}

void DesktopLoop::Type(const char* typed, bool erase) {
  // The keyboard types into the input field on screen; a phone's menus show one at a time.
  InputField* field = app_.world().FindObjectOfType<InputField>();
  if (!field || !field->interactable) return;
  std::string text = field->text;
  if (erase) {
    if (!text.empty()) text.pop_back();
  } else {
    text += typed;
  }
  app_.PushInput({InputEvent::Kind::Type, {}, field->gameObject().name(), text});
}

void DesktopLoop::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closing_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      GoBackground(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      GoBackground(false);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: GoBackground(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: GoBackground(false); break;
        case SDL_WINDOWEVENT_CLOSE: closing_ = true; break;
        default: window_.Invalidate(); break;  // resized, exposed, focus: paint afresh
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_.RenderTargetsLost();
      break;
    case SDL_TEXTINPUT:
      Type(event.text.text, false);
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_BACKSPACE) Type("", true);
      if (onKey) onKey(event.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        window_.SetPressed(FindButtonAt(app_.world(), window_.ToScene(event.button.x, event.button.y)));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) {
        // A tap counts where the finger lifts over the button it went down on, as on a phone.
        Vec2 point = window_.ToScene(event.button.x, event.button.y);
        Button* down = window_.pressed();
        if (down && FindButtonAt(app_.world(), point) == down) app_.Tap(point);
        window_.SetPressed(nullptr);
      }
      break;
    default:
      break;
  }
}

void DesktopLoop::Begin() {
  seenVibrations_ = app_.screen().vibrations;
  SDL_StartTextInput();
  last_ = next_ = Now();
}

void DesktopLoop::Run() {
  Begin();
  do {
    SDL_Event event;
    if (background_ || idle_) {
      // Nothing runs in the background, nothing changes when idle: sleep until an event.
      if (SDL_WaitEvent(&event)) Handle(event);
    } else {
      int waitMs = static_cast<int>(std::ceil(std::max(0.0, next_ - Now()) * 1000));
      if (SDL_WaitEventTimeout(&event, waitMs)) Handle(event);
    }
  } while (Step());
}

bool DesktopLoop::Step() {
  if (app_.quitting()) return false;
  if (idle_) {
    // No frames ran while asleep, but the real-time clock saw the time pass.
    double now = Now();
    app_.time().PassInBackground(std::max(0.0, now - last_ - FRAME_SECONDS));
    last_ = now - FRAME_SECONDS;
    next_ = now;
    idle_ = false;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);

  if (closing_) {
    app_.PushInput({InputEvent::Kind::Quit, {}, {}, {}});
    RunFrame(FRAME_SECONDS);  // the game hears OnApplicationQuit in a frame of its own
    return false;
  }
  double now = Now();
  if (background_) {
    RunFrame(0);  // delivers the pause; the loop then sleeps
    last_ = now;
    return !app_.quitting();
  }
  if (now < next_) return true;
  if (framesPerTick > 0) {
    for (int frame = 0; frame < framesPerTick && !app_.quitting(); ++frame) RunFrame(FRAME_SECONDS);
  } else {
    RunFrame(std::min(now - last_, MAX_FRAME_SECONDS));
  }
  last_ = now;
  // Keeps a steady 60 a second, but never tries to catch up on frames it missed.
  next_ = std::max(next_ + FRAME_SECONDS, now + FRAME_SECONDS * 0.5);
  return !app_.quitting();
}

}  // namespace coil
