#pragma once

#include <SDL.h>

#include <string>

namespace coil {

// SDL and its image, font and mixer libraries, started for the life of this object. `video`
// false starts only what drawing to a surface needs (screenshots with no display).
class SdlLibrary {
 public:
  struct Options {
    bool video = true;
    bool audio = true;
  };
  explicit SdlLibrary(Options options);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  bool audioAvailable() const { return audio_; }
  bool hapticAvailable() const { return haptic_; }

 private:
  bool video_ = false;
  bool audio_ = false;
  bool haptic_ = false;
};

// What SDL said about its last failure, for error messages that name the cause.
std::string SdlError();

}  // namespace coil
