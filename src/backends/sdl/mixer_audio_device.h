#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>

#include "engine/audio/audio_device.h"

namespace coil {

class DebugLog;

// Plays the game's sounds through SDL_mixer. The clips are synthesised in memory when the
// device opens ("sfx/0".."sfx/14", "music/main"); without a sound card it stays silent and
// says so once in the log.
class MixerAudioDevice : public AudioDevice {
 public:
  explicit MixerAudioDevice(DebugLog& log);
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  void PlayOnce(const std::string& clip, float volume) override;
  void StartLoop(const void* source, const std::string& clip, float volume) override;
  void StopLoop(const void* source) override;
  void SetLoopVolume(const void* source, float volume) override;

  bool open() const { return open_; }
  // Stops or restarts every channel, for the app going to the background and back.
  void PauseAll(bool paused);

 private:
  static constexpr int CHANNELS = 16;
  Mix_Chunk* Clip(const std::string& clip);
  static int Volume(float volume);

  DebugLog& log_;
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<const void*, int> loops_;  // source → channel
  std::map<std::string, bool> unknownLogged_;
};

}  // namespace coil
