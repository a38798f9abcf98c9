#pragma once

#include <string>
#include <vector>

namespace coil {

// Where audio sources send their sound. The SDL mixer plays it; headless, it is recorded so
// tests can hear what the game asked for.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void PlayOnce(const std::string& clip, float volume) = 0;
  // A looping sound owned by one source; starting again replaces what that source played.
  virtual void StartLoop(const void* source, const std::string& clip, float volume) = 0;
  virtual void StopLoop(const void* source) = 0;
  virtual void SetLoopVolume(const void* source, float volume) = 0;
};

class RecordingAudioDevice : public AudioDevice {
 public:
  struct Event {
    std::string what;  // "once", "loop", "stop", "volume"
    std::string clip;
    float volume;
  };
  void PlayOnce(const std::string& clip, float volume) override { events.push_back({"once", clip, volume}); }
  void StartLoop(const void*, const std::string& clip, float volume) override { events.push_back({"loop", clip, volume}); }
  void StopLoop(const void*) override { events.push_back({"stop", "", 0}); }
  void SetLoopVolume(const void*, float volume) override { events.push_back({"volume", "", volume}); }

  std::vector<Event> events;
};

}  // namespace coil
