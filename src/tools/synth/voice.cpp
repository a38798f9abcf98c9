/*
 * Mixes tones and noise bursts into one buffer of doubles and turns the sum into 16-bit samples.
 * Each Add call sums its voice onto what is already there and grows the buffer when the voice runs
 * past the end, so voices may overlap. For a loop, add the voices first, then fold the tail back
 * with WrapTail, and call ToSamples last, since it only reads the buffer as it stands.
 */
#include "tools/synth/voice.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/sound_synth.h"

namespace coil::synth {

namespace {
constexpr double TWO_PI = 6.283185307179586;
constexpr double RATE = Pcm::SAMPLE_RATE;

double Shape(Track::Wave wave, double phase) {
  double p = phase - std::floor(phase);
  switch (wave) {
    case Track::Wave::Sine: return std::sin(TWO_PI * p);
    case Track::Wave::Triangle: return 4 * std::fabs(p - 0.5) - 1;
    // Softened edges keep squares and saws from sounding harsh on phone speakers.
    case Track::Wave::Square: return std::tanh(4 * std::sin(TWO_PI * p)) * 0.7;
    case Track::Wave::Saw: return (2 * p - 1) * 0.6;
  }
  return 0;
}

// With attack 0.005 and decay 8 the level climbs to 1 in 5 ms, and 125 ms later it has fallen to
// exp(-1), about 0.37.
double Envelope(double t, double length, double attack, double decay) {
  if (t < 0 || t > length) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double d = decay > 0 ? std::exp(-decay * std::max(0.0, t - attack)) : 1.0;
  // A short release avoids clicks at the end of every note.
  double release = std::min(1.0, (length - t) / 0.01);
  return a * d * release;
}
}  // namespace

double NoteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

Track::Track(double seconds) : buffer_(static_cast<std::size_t>(seconds * RATE) + 1, 0.0) {}

void Track::Add(const Tone& tone) {
  auto first = static_cast<std::size_t>(std::max(0.0, tone.start) * RATE);
  auto count = static_cast<std::size_t>(tone.length * RATE);
  if (buffer_.size() < first + count) buffer_.resize(first + count, 0.0);
  double phase = 0;
  double ratio = tone.toHz / tone.fromHz;
  for (std::size_t i = 0; i < count; ++i) {
    double t = i / RATE;
    // Equal times give equal pitch ratios: a glide from 440 to 880 Hz is at about 622 Hz halfway,
    // not 660.
    double hz = tone.fromHz * std::pow(ratio, t / tone.length);
    if (tone.vibratoHz > 0) hz *= 1 + tone.vibratoDepth * std::sin(TWO_PI * tone.vibratoHz * t);
    // Summing the phase sample by sample keeps the wave continuous while hz changes under a glide
    // or vibrato.
    phase += hz / RATE;
    buffer_[first + i] += tone.volume * Envelope(t, tone.length, tone.attack, tone.decay) * Shape(tone.wave, phase);
  }
}

void Track::Add(const Noise& noise) {
  auto first = static_cast<std::size_t>(std::max(0.0, noise.start) * RATE);
  auto count = static_cast<std::size_t>(noise.length * RATE);
  if (buffer_.size() < first + count) buffer_.resize(first + count, 0.0);
  double low = 0;
  double smoothing = 0.02 + 0.9 * (1 - noise.brightness);
  for (std::size_t i = 0; i < count; ++i) {
    // The state carries over from one noise to the next, so reordering noise calls changes how
    // they sound.
    noiseState_ = noiseState_ * 1664525u + 1013904223u;
    double white = (static_cast<double>(noiseState_ >> 8) / 8388608.0) - 1.0;
    low += (white - low) * (1 - smoothing);
    double colored = noise.brightness > 0.5 ? white - low * (1 - noise.brightness) : low;
    double t = i / RATE;
    double trem = noise.tremoloHz > 0 ? 0.5 + 0.5 * std::sin(TWO_PI * noise.tremoloHz * t) : 1.0;
    buffer_[first + i] += noise.volume * trem * Envelope(t, noise.length, noise.attack, noise.decay) * colored;
  }
}

void Track::WrapTail(double loopSeconds) {
  auto loop = static_cast<std::size_t>(loopSeconds * RATE);
  if (buffer_.size() <= loop) {
    buffer_.resize(loop, 0.0);
    return;
  }
  // With a loop of 100 samples, sample 130 is added onto sample 30.
  for (std::size_t i = loop; i < buffer_.size(); ++i) buffer_[i % loop] += buffer_[i];
  buffer_.resize(loop);
}

std::vector<std::int16_t> Track::ToSamples(double gain) const {
  std::vector<std::int16_t> out(buffer_.size());
  for (std::size_t i = 0; i < buffer_.size(); ++i) {
    // Soft limiting: loud mixes round off instead of clipping.
    double v = std::tanh(buffer_[i] * gain);
    // tanh stays within -1..1, so the peak is 30000 whatever the gain, inside the 16-bit limit of
    // 32767.
    out[i] = static_cast<std::int16_t>(std::lround(v * 30000));
  }
  return out;
}

}  // namespace coil::synth
