#include "tools/synth/sound_synth.h"
#include "tools/synth/voice.h"

namespace coil::synth {

// Eight bars of a light tune in C major over C - G - Am - F, twice through the chords, with a
// soft pad, a plucked bass and a bell melody from the pentatonic scale.
Pcm MakeMusic() {
  constexpr double BEAT = 0.6;  // seconds: 100 beats per minute
  constexpr int BARS = 8;
  constexpr double LOOP = BARS * 4 * BEAT;
  using Wave = Track::Wave;
  Track t(LOOP + 2);

  const int roots[] = {48, 43, 45, 41};                 // C, G, A, F (bass)
  const int chords[][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
  for (int bar = 0; bar < BARS; ++bar) {
    int c = bar % 4;
    double at = bar * 4 * BEAT;
    for (int note : chords[c]) {
      t.Add(Track::Tone{at, 4 * BEAT, NoteHz(note), NoteHz(note), Wave::Triangle, 0.055, 0.35, 0.25, 4, 0.003});
    }
    for (int beat = 0; beat < 4; ++beat) {
      int n = roots[c] + (beat == 2 ? 7 : 0);
      t.Add(Track::Tone{at + beat * BEAT, BEAT * 0.9, NoteHz(n), NoteHz(n), Wave::Sine, 0.22, 0.01, 4});
    }
  }

  // Melody: midi notes by half beat, 0 rests. Two phrases, the second answering the first.
  const int melody[] = {
      76, 0, 79, 0, 81, 79, 76, 0,  74, 0, 79, 0, 74, 72, 74, 0,
      72, 0, 76, 0, 81, 0, 79, 76,  77, 0, 76, 0, 72, 0, 0, 0,
      76, 0, 79, 0, 84, 0, 81, 79,  79, 0, 76, 0, 74, 0, 79, 0,
      81, 0, 79, 76, 72, 0, 74, 0,  72, 0, 67, 0, 72, 0, 0, 0,
  };
  double half = BEAT / 2;
  for (int i = 0; i < static_cast<int>(sizeof(melody) / sizeof(melody[0])); ++i) {
    if (melody[i] == 0) continue;
    double at = i * half;
    t.Add(Track::Tone{at, 0.55, NoteHz(melody[i]), NoteHz(melody[i]), Wave::Sine, 0.16, 0.004, 5});
    t.Add(Track::Tone{at, 0.3, NoteHz(melody[i] + 12), NoteHz(melody[i] + 12), Wave::Sine, 0.03, 0.004, 9});
  }
  // A soft shaker on the off-beats keeps it moving.
  for (int i = 0; i < BARS * 4; ++i) t.Add(Track::Noise{i * BEAT + half, 0.06, 0.05, 0.005, 50, 0.95});

  t.WrapTail(LOOP);
  return Pcm{t.ToSamples(0.9)};
}

}  // namespace coil::synth
