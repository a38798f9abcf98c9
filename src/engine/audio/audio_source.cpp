/*
 * Turns play, stop and mute calls into audio device calls, with looping_ recording whether this
 * source has a loop running on the device.
 */
#include "engine/audio/audio_source.h"

#include "engine/app/app.h"

namespace coil {

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  // A running loop takes the new volume at once; one-shots already sent keep theirs.
  if (looping_) app().audio().SetLoopVolume(this, Effective(volume));
}

void AudioSource::Play() {
  if (clip.empty() || !isActiveAndEnabled()) return;
  if (loop) {
    app().audio().StartLoop(this, clip, Effective(volume));
    looping_ = true;
  } else {
    app().audio().PlayOnce(clip, Effective(volume));
  }
}

void AudioSource::PlayOneShot(const std::string& oneShot, float volumeScale) {
  if (oneShot.empty() || !isActiveAndEnabled()) return;
  // The scale multiplies the source's own volume: 0.5 scaled by 0.5 plays at 0.25, or at 0 when
  // muted.
  app().audio().PlayOnce(oneShot, Effective(volume * volumeScale));
}

void AudioSource::Stop() {
  // Without a loop the device is not called, so disabling and then destroying a source stops it
  // once.
  if (!looping_) return;
  looping_ = false;
  app().audio().StopLoop(this);
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace coil
