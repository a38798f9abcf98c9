#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

namespace coil {

class App;
class GameWindow;
class MixerAudioDevice;
class Vibrator;

// Runs one App in the window until it quits: SDL events become the app's input, frames run
// at most 60 times a second, and between them the thread sleeps in SDL_WaitEventTimeout.
// When nothing moves (the picture stood still, nothing animates, no routine waits) the loop
// sleeps until the next event, with no timer at all. While minimised the game is in the
// background and no frames run either.
class DesktopLoop {
 public:
  static constexpr double FRAME_SECONDS = 1.0 / 60.0;
  static constexpr double MAX_FRAME_SECONDS = 0.25;  // a stall never jumps the game further

  DesktopLoop(App& app, GameWindow& window, Vibrator& vibrator, MixerAudioDevice* audio)
      : app_(app), window_(window), vibrator_(vibrator), audio_(audio) {}

  // Returns when the window was closed and the app has seen its Quit.
  void Run();
  // One turn of the loop without waiting: handles the events that arrived and runs a frame when
  // one is due. False once the app has seen its Quit. Call Begin() once before the first.
  void Begin();
  bool Step();
  // Nothing can change until an event arrives (idle, or in the background).
  bool waiting() const { return idle_ || background_; }
  // Called after every frame (the start screen's restart wiring, for example).
  std::function<void()> afterFrame;
  // Above 0: each tick of the 60 a second runs this many frames of exactly FRAME_SECONDS instead
  // of the time that passed, so a watched match plays the frames it was recorded with.
  int framesPerTick = 0;
  // A key pressed (other than the input field's backspace).
  std::function<void(SDL_Keycode)> onKey;
  // The last frame left nothing to do: the loop waits for an event.
  bool idle() const { return idle_; }
  std::int64_t frames() const { return frames_; }

 private:
  void Handle(const SDL_Event& event);
  // Keyboard text (or a backspace) for the input field on screen, as typing on the phone.
  void Type(const char* typed, bool erase);
  void GoBackground(bool background);
  double Now() const;
  void RunFrame(double seconds);

  App& app_;
  GameWindow& window_;
  Vibrator& vibrator_;
  MixerAudioDevice* audio_;
  bool background_ = false;
  bool idle_ = false;
  std::int64_t frames_ = 0;
  double backgroundSince_ = 0;  // seconds on Now()'s clock
  double last_ = 0;             // when the last frame ran
  double next_ = 0;             // when the next frame is due
  bool closing_ = false;
  int seenVibrations_ = 0;
  std::uint64_t start_ = SDL_GetPerformanceCounter();
};

}  // namespace coil
