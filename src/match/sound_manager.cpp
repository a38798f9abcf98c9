#include "match/sound_manager.h"

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"

namespace coil {

void SoundManager::Awake() {
  if (app().Instance<SoundManager>()) {
    world().Destroy(gameObject());
    return;
  }
  app().SetInstance<SoundManager>(this);
  world().DontDestroyOnLoad(gameObject());
  if (!sfxSource) sfxSource = &gameObject().AddComponent<AudioSource>();
}

void SoundManager::PlaySfx(int index) {
  if (sfxSource) sfxSource->PlayOneShot(SfxClip(index));
}

void PlaySfx(App& app, int index) {
  if (auto* sound = app.Instance<SoundManager>()) sound->PlaySfx(index);
}

}  // namespace coil
