/*
 * Synthesises every clip at start, keeps them as mixer chunks and plays them on a fixed set of
 * channels. Effects are fired and forgotten, while a loop is tied to its source in loops_, which
 * later volume changes and stops use to find its channel. If the device did not open, open_ stays
 * false and the playing methods do nothing.
 */
#include "backends/sdl/mixer_audio_device.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log/debug_log.h"
#include "tools/synth/sound_synth.h"

namespace coil {

MixerAudioDevice::MixerAudioDevice(DebugLog& log) : log_(log) {
  if (Mix_OpenAudio(synth::Pcm::SAMPLE_RATE, AUDIO_S16SYS, 2, 1024) != 0) {
    log_.LogWarning(std::string("No sound: the audio device could not be opened: ") + Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(CHANNELS);
  for (const std::string& id : synth::ClipIds()) {
    std::vector<std::uint8_t> wav = synth::ToWav(synth::MakeClip(id));
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    // The chunk is converted into the device's format, so the WAV bytes may go afterwards.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      log_.LogError("Sound '" + id + "' could not be loaded: " + Mix_GetError());
      continue;
    }
    chunks_[id] = chunk;
  }
}

MixerAudioDevice::~MixerAudioDevice() {
  if (!open_) return;
  // Playback stops before the chunks it reads are freed, and the chunks go before the device
  // closes.
  Mix_HaltChannel(-1);
  for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
}

int MixerAudioDevice::Volume(float volume) {
  // Scales 0 to 1 onto the mixer's 0 to 128, so 0.5 gives 64; values outside are clamped.
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* MixerAudioDevice::Clip(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  // The lookup inserts false for a new name, so the warning appears the first time only. A clip
  // that failed to load at start also ends up here.
  if (!unknownLogged_[clip]) log_.LogWarning("Sound '" + clip + "' does not exist: not played");
  unknownLogged_[clip] = true;
  return nullptr;
}

void MixerAudioDevice::PlayOnce(const std::string& clip, float volume) {
  if (!open_) return;
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk || volume <= 0) return;
  // Effects take any free channel that no loop holds; when all are busy the oldest effect yields.
  int channel = -1;
  for (int c = 0; c < CHANNELS && channel < 0; ++c) {
    // A channel listed in loops_ is passed over even if nothing is playing on it.
    bool held = std::any_of(loops_.begin(), loops_.end(), [c](const auto& loop) { return loop.second == c; });
    if (!held && !Mix_Playing(c)) channel = c;
  }
  if (channel < 0) channel = Mix_GroupOldest(-1);
  if (channel < 0) return;
  Mix_Volume(channel, Volume(volume));
  Mix_PlayChannel(channel, chunk, 0);
}

void MixerAudioDevice::StartLoop(const void* source, const std::string& clip, float volume) {
  if (!open_) return;
  // A source holds at most one loop, so its old one ends first, even if the new clip turns out to
  // be unknown.
  StopLoop(source);
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  int channel = -1;
  // Loops search from the top channel down and effects from the bottom up, which keeps them apart
  // while channels are free. A loop that finds none is not started.
  for (int c = CHANNELS - 1; c >= 0 && channel < 0; --c) {
    bool held = std::any_of(loops_.begin(), loops_.end(), [c](const auto& loop) { return loop.second == c; });
    if (!held && !Mix_Playing(c)) channel = c;
  }
  if (channel < 0) return;
  Mix_Volume(channel, Volume(volume));
  // The channel is recorded only if playback began; -1 repeats the clip endlessly.
  if (Mix_PlayChannel(channel, chunk, -1) >= 0) loops_[source] = channel;
}

void MixerAudioDevice::StopLoop(const void* source) {
  auto it = loops_.find(source);
  if (it == loops_.end()) return;
  if (open_) Mix_HaltChannel(it->second);
  loops_.erase(it);
}

void MixerAudioDevice::SetLoopVolume(const void* source, float volume) {
  auto it = loops_.find(source);
  if (it != loops_.end() && open_) Mix_Volume(it->second, Volume(volume));
}

void MixerAudioDevice::PauseAll(bool paused) {
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

}  // namespace coil
