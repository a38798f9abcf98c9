/*
 * Keeps the menu's switch pictures in line with the stored settings and passes music and effect
 * requests to the sound code. Both switch handlers end in ShowSwitches, which reads the stored
 * state afresh, so no copy of it is held here.
 */
#include "frontend/sound_switches.h"

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "match/sound_manager.h"

namespace coil {

bool SoundSwitches::VibrationOn(App& app) { return app.settings().GetInt(VIBRATE_KEY, 1) == 1; }

void SoundSwitches::Start() {
  ShowSwitches();
  if (VibrationOn(app())) ++app().screen().vibrations;
  SoundManager* sound = app().Instance<SoundManager>();
  // Music that is already playing is left alone rather than started again.
  if (sound && sound->MusicSource && !sound->MusicSource->isPlaying()) sound->PlayMusic();
}

void SoundSwitches::ShowSwitches() {
  if (vibrateToggle) vibrateToggle->sprite = VibrationOn(app()) ? toggleOn : toggleOff;
  if (soundToggle) soundToggle->sprite = SoundManager::StoredMute(app()) ? toggleOff : toggleOn;
}

void SoundSwitches::Vibration_Btn() {
  // 1 minus the stored value swaps 1 and 0; an absent key counts as 1, so the first press stores
  // 0.
  app().settings().SetInt(VIBRATE_KEY, 1 - app().settings().GetInt(VIBRATE_KEY, 1));
  ShowSwitches();
}

void SoundSwitches::Sound_Btn() { ShowSwitches(); }

void SoundSwitches::MuteMusic() {
  if (SoundManager* sound = app().Instance<SoundManager>()) sound->MuteMusic();
}

void SoundSwitches::StopMusic() {
  if (SoundManager* sound = app().Instance<SoundManager>()) sound->StopMusic();
}

void SoundSwitches::Play(int index) { PlaySfx(app(), index); }

void SoundSwitches::PlayButtonSound() { PlaySfx(app(), Sfx::BUTTON); }

}  // namespace coil
