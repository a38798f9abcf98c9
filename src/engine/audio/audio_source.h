#pragma once

#include <string>

#include "engine/world/component.h"

namespace coil {

// Sends sound to the phone's audio device. A muted source plays at volume 0 and keeps going.
class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  bool mute() const { return mute_; }
  void SetMute(bool mute);
  void Play();
  void PlayOneShot(const std::string& clip, float volumeScale = 1);
  void Stop();
  bool isPlaying() const { return looping_; }

 protected:
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float Effective(float v) const { return mute_ ? 0.0f : v; }
  bool mute_ = false;
  bool looping_ = false;
};

}  // namespace coil
