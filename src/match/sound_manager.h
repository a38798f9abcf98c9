#pragma once

#include <string>

#include "engine/world/component.h"

namespace coil {

class AudioSource;

// Plays the game's sound effects by index ("sfx/<index>"); kept across scene loads.
// app.Instance<SoundManager>().
class SoundManager : public Component {
 public:
  AudioSource* musicSource = nullptr;
  AudioSource* sfxSource = nullptr;

  void PlaySfx(int index);
  static std::string SfxClip(int index) { return "sfx/" + std::to_string(index); }

 protected:
  void Awake() override;
};

// Plays effect `index` on the phone's SoundManager, if there is one.
void PlaySfx(App& app, int index);

}  // namespace coil
