#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace coil::synth {

// Mono 16-bit sound made by our own code.
struct Pcm {
  static constexpr int SAMPLE_RATE = 44100;  // samples per second
  std::vector<std::int16_t> samples;
  double Seconds() const { return static_cast<double>(samples.size()) / SAMPLE_RATE; }
};

constexpr int EFFECT_COUNT = 15;

// The game's clip ids: "sfx/0" .. "sfx/14" for the effects by index, then "music/main".
std::vector<std::string> ClipIds();
// The sound of a clip id; empty samples for an id we do not make.
Pcm MakeClip(const std::string& id);
Pcm MakeEffect(int index);
// A gentle loop whose end runs seamlessly into its start.
Pcm MakeMusic();

// A complete RIFF/WAVE file of the sound.
std::vector<std::uint8_t> ToWav(const Pcm& pcm);

}  // namespace coil::synth
