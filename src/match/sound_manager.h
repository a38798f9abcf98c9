#pragma once

#include <string>
#include <vector>

#include "engine/world/component.h"
#include "match/sound_effects.h"

namespace coil {

class AudioSource;

// The phone's sound player: the music and the effects by index, kept across scene loads (a
// later copy destroys itself). One switch, "MusicMute", silences both. app.Instance<SoundManager>().
class SoundManager : public Component {
 public:
  static constexpr const char* MUSIC_MUTE_KEY = "MusicMute";  // "True" or "False"

  AudioSource* EffectsSource = nullptr;
  AudioSource* MusicSource = nullptr;
  std::vector<std::string> allEffects;  // clip ids by effect index
  bool muteMusic = true;                // all sound off; true until the stored setting is read

  // Effect `index` once, over whatever plays. An index with no clip plays nothing.
  void Play(int index);
  void Play(Sfx effect) { Play(static_cast<int>(effect)); }
  void PlayMusic();
  void PlayMusic(const std::string& clip);
  void StopMusic();
  // Flips all sound on or off and stores the choice.
  void MuteMusic();

  static std::string SfxClip(int index) { return "sfx/" + std::to_string(index); }
  // "MusicMute" as stored, "False" when absent.
  static bool StoredMute(App& app);

 protected:
  void Awake() override;

 private:
  void ApplyMute();
};

// Plays effect `index` on the phone's SoundManager, if there is one.
void PlaySfx(App& app, int index);
inline void PlaySfx(App& app, Sfx effect) { PlaySfx(app, static_cast<int>(effect)); }

}  // namespace coil
