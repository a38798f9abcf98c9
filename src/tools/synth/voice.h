#pragma once

#include <cstdint>
#include <vector>

namespace coil::synth {

// A float buffer that voices are mixed into, in seconds; the building block of every sound.
class Track {
 public:
  explicit Track(double seconds);

  enum class Wave { Sine, Triangle, Square, Saw };
  struct Tone {
    double start = 0;      // seconds into the track
    double length = 0.1;   // seconds
    double fromHz = 440;
    double toHz = 440;     // glides exponentially from fromHz
    Wave wave = Wave::Sine;
    double volume = 0.5;
    double attack = 0.005;  // seconds
    double decay = 8;       // exponential fall per second after the attack; 0 keeps it flat
    double vibratoHz = 0;
    double vibratoDepth = 0;  // fraction of the pitch
  };
  void Add(const Tone& tone);

  struct Noise {
    double start = 0;
    double length = 0.1;
    double volume = 0.3;
    double attack = 0.002;
    double decay = 20;
    double brightness = 0.5;  // 0 dull .. 1 hiss (a one-pole filter between low and high pass)
    double tremoloHz = 0;     // amplitude pulses per second, for rattles
  };
  void Add(const Noise& noise);

  // Wraps whatever runs past the end back to the start, so a loop has no seam.
  void WrapTail(double loopSeconds);

  std::vector<std::int16_t> ToSamples(double gain = 1) const;
  std::size_t size() const { return buffer_.size(); }

 private:
  std::vector<double> buffer_;
  std::uint32_t noiseState_ = 0x12345678u;  // our own generator: the same sound every run
};

double NoteHz(int midiNote);

}  // namespace coil::synth
