/*
 * Plays sound effects and music through two audio sources that share one mute state. Awake
 * registers the first instance, fills in a missing effects source and clip list, and applies the
 * stored mute; PlaySfx then reaches that instance from anywhere in the match.
 */
#include "match/sound_manager.h"

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"

namespace coil {

bool SoundManager::StoredMute(App& app) { return app.settings().GetString(MUSIC_MUTE_KEY, "False") == "True"; }

void SoundManager::Awake() {
  if (app().Instance<SoundManager>()) {
    world().Destroy(gameObject());
    // Leaves before SetInstance, so the first instance stays registered.
    return;
  }
  app().SetInstance<SoundManager>(this);
  world().DontDestroyOnLoad(gameObject());
  if (!EffectsSource) EffectsSource = &gameObject().AddComponent<AudioSource>();
  if (allEffects.empty()) {
    // Pushed in index order, so Sfx::SWAP, 11, finds "sfx/11".
    for (int i = 0; i < SFX_COUNT; ++i) allEffects.push_back(SfxClip(i));
  }
  // Read after the effects source exists, so a source just added is muted too.
  muteMusic = StoredMute(app());
  ApplyMute();
}

void SoundManager::ApplyMute() {
  if (EffectsSource) EffectsSource->SetMute(muteMusic);
  if (MusicSource) MusicSource->SetMute(muteMusic);
}

void SoundManager::Play(int index) {
  if (index < 0 || index >= static_cast<int>(allEffects.size())) {
    app().log().LogWarning("SoundManager: no effect " + std::to_string(index));
    return;
  }
  if (EffectsSource) EffectsSource->PlayOneShot(allEffects[static_cast<std::size_t>(index)]);
}

void SoundManager::PlayMusic() {
  if (MusicSource) MusicSource->Play();
}

void SoundManager::PlayMusic(const std::string& clip) {
  if (!MusicSource) return;
  MusicSource->clip = clip;
  MusicSource->Play();
}

void SoundManager::StopMusic() {
  if (MusicSource) MusicSource->Stop();
}

void SoundManager::MuteMusic() {
  // Flipped first, so the sources and the stored text both take the new state.
  muteMusic = !muteMusic;
  ApplyMute();
  app().settings().SetString(MUSIC_MUTE_KEY, muteMusic ? "True" : "False");
}

void PlaySfx(App& app, int index) {
  if (auto* sound = app.Instance<SoundManager>()) sound->Play(index);
}

}  // namespace coil
