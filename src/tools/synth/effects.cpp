/*
 * Synthesises the short effects from tones and noise bursts and finds clips by their text id. Each
 * effect function fills its own Track with sounds placed at times in seconds. MakeClip reads the
 * id and hands over to MakeMusic or to MakeEffect, which picks the function by number and renders
 * its samples. ClipIds lists names that MakeClip understands, so its count and the switch must be
 * kept in step.
 */
#include <string>

#include "tools/synth/sound_synth.h"
#include "tools/synth/voice.h"

namespace coil::synth {

namespace {
using Wave = Track::Wave;

// A bright arpeggio of midi notes, one every `step` seconds.
void Arpeggio(Track& t, std::initializer_list<int> notes, double start, double step, double length, Wave wave,
              double volume) {
  double at = start;
  for (int n : notes) {
    t.Add(Track::Tone{at, length, NoteHz(n), NoteHz(n), wave, volume, 0.004, 6});
    // A quiet sine one octave up, at a quarter of the volume, brightens each note; a volume of 0.2
    // gives 0.05 here.
    t.Add(Track::Tone{at, length, NoteHz(n + 12), NoteHz(n + 12), Wave::Sine, volume * 0.25, 0.004, 9});
    at += step;
  }
}

Track DiceRoll() {
  Track t(0.55);
  // Uneven clicks, like a die tumbling on a table and settling.
  const double hits[] = {0.0, 0.06, 0.11, 0.19, 0.25, 0.33, 0.38, 0.45};
  int i = 0;
  for (double at : hits) {
    // Each click is softer than the last, from 0.45 down to 0.24 at the eighth.
    t.Add(Track::Noise{at, 0.05, 0.45 - i * 0.03, 0.001, 70, 0.75});
    // The first frequency cycles through 900, 1030 and 1160, so neighbouring clicks do not sound
    // alike.
    t.Add(Track::Tone{at, 0.05, 900.0 + 130 * (i % 3), 700, Wave::Triangle, 0.18, 0.001, 60});
    ++i;
  }
  return t;
}

Track ButtonBlip() {
  Track t(0.1);
  t.Add(Track::Tone{0, 0.09, 1200, 1500, Wave::Sine, 0.45, 0.002, 35});
  t.Add(Track::Tone{0, 0.05, 2400, 2400, Wave::Sine, 0.12, 0.002, 60});
  return t;
}

Track PieceStop() {
  Track t(0.16);
  t.Add(Track::Tone{0, 0.15, 660, 420, Wave::Sine, 0.55, 0.002, 28});
  t.Add(Track::Noise{0, 0.03, 0.2, 0.001, 120, 0.4});
  return t;
}

Track BetCoins() {
  Track t(0.9);
  for (int i = 0; i < 6; ++i) {
    double at = i * 0.09;
    // Alternates between notes 88 and 91, one coin every 0.09 seconds; the sixth starts at 0.45,
    // just before the arpeggio comes in at 0.5.
    t.Add(Track::Tone{at, 0.3, NoteHz(88 + (i % 2) * 3), NoteHz(88 + (i % 2) * 3), Wave::Sine, 0.25, 0.002, 14});
    t.Add(Track::Tone{at, 0.2, NoteHz(95), NoteHz(95), Wave::Sine, 0.08, 0.002, 20});
  }
  Arpeggio(t, {72, 76, 79, 84}, 0.5, 0.06, 0.35, Wave::Triangle, 0.25);
  return t;
}

Track LadderClimb() {
  Track t(0.75);
  Arpeggio(t, {72, 74, 76, 79, 81, 84}, 0, 0.08, 0.25, Wave::Square, 0.2);
  // Starts where a seventh arpeggio note would fall, 6 × 0.08 = 0.48, and so tops off the climb.
  t.Add(Track::Tone{0.48, 0.27, NoteHz(88), NoteHz(88), Wave::Sine, 0.22, 0.005, 8});
  return t;
}

Track PlayerLeft() {
  Track t(0.5);
  t.Add(Track::Tone{0, 0.2, NoteHz(69), NoteHz(69), Wave::Triangle, 0.4, 0.005, 8});
  // Begins 0.02 seconds before the first tone ends, leaving no gap between the two.
  t.Add(Track::Tone{0.18, 0.3, NoteHz(64), NoteHz(62), Wave::Triangle, 0.4, 0.005, 6});
  return t;
}

Track WinJingle() {
  Track t(1.5);
  Arpeggio(t, {72, 76, 79, 84}, 0, 0.12, 0.3, Wave::Square, 0.2);
  // Follows the first run, whose last note starts at 0.36, and leads to the chord at 0.8.
  Arpeggio(t, {79, 84}, 0.55, 0.12, 0.3, Wave::Square, 0.2);
  // The closing chord rings out.
  for (int n : {72, 76, 79, 84, 88}) {
    t.Add(Track::Tone{0.8, 0.7, NoteHz(n), NoteHz(n), Wave::Triangle, 0.14, 0.01, 3.5, 5, 0.004});
  }
  return t;
}

Track SnakeSlide() {
  Track t(0.8);
  t.Add(Track::Tone{0, 0.75, 1100, 180, Wave::Sine, 0.4, 0.01, 1.5, 9, 0.03});
  t.Add(Track::Noise{0, 0.5, 0.22, 0.05, 3, 0.95});
  return t;
}

Track Shield() {
  Track t(0.75);
  for (int n : {67, 71, 74, 79}) {
    t.Add(Track::Tone{0, 0.7, NoteHz(n), NoteHz(n + 12), Wave::Triangle, 0.13, 0.08, 3, 12, 0.01});
  }
  t.Add(Track::Noise{0.0, 0.4, 0.08, 0.1, 4, 0.9});
  return t;
}

Track MagnetStep() {
  Track t(0.3);
  t.Add(Track::Tone{0, 0.28, 240, 160, Wave::Square, 0.35, 0.005, 9, 18, 0.08});
  return t;
}

Track Catapult() {
  Track t(0.6);
  t.Add(Track::Tone{0, 0.45, 180, 1300, Wave::Triangle, 0.4, 0.01, 2});
  t.Add(Track::Noise{0.05, 0.45, 0.25, 0.15, 4, 0.7});
  t.Add(Track::Tone{0.42, 0.15, NoteHz(91), NoteHz(91), Wave::Sine, 0.2, 0.002, 18});
  return t;
}

Track Swap() {
  Track t(0.5);
  t.Add(Track::Tone{0, 0.4, 300, 1000, Wave::Sine, 0.3, 0.01, 2});
  // The same tone as the line above with its two frequencies exchanged, both played together.
  t.Add(Track::Tone{0, 0.4, 1000, 300, Wave::Sine, 0.3, 0.01, 2});
  t.Add(Track::Tone{0.38, 0.1, NoteHz(84), NoteHz(84), Wave::Sine, 0.2, 0.002, 25});
  return t;
}

Track Freeze() {
  Track t(0.9);
  const int notes[] = {100, 96, 103, 98, 105};
  // The 5 must match the length of notes. The last one starts at 0.28 and ends at 0.78, inside the
  // 0.9 second track.
  for (int i = 0; i < 5; ++i) {
    t.Add(Track::Tone{i * 0.07, 0.5, NoteHz(notes[i]), NoteHz(notes[i]), Wave::Sine, 0.16, 0.002, 7});
  }
  t.Add(Track::Noise{0, 0.7, 0.12, 0.02, 4, 1.0});
  t.Add(Track::Tone{0, 0.3, 1800, 600, Wave::Sine, 0.12, 0.002, 9});
  return t;
}

Track CobraStrike() {
  Track t(0.7);
  t.Add(Track::Noise{0, 0.45, 0.35, 0.08, 4, 1.0});  // the hiss
  t.Add(Track::Noise{0.45, 0.08, 0.6, 0.001, 50, 0.5});  // the snap
  // Starts with the snap, at the moment the hiss ends, to give the bite some weight.
  t.Add(Track::Tone{0.45, 0.2, 220, 90, Wave::Square, 0.35, 0.001, 18});
  return t;
}

Track Rattle() {
  Track t(0.95);
  t.Add(Track::Noise{0, 0.9, 0.55, 0.02, 2.2, 0.85, 28});
  t.Add(Track::Tone{0.8, 0.12, 200, 110, Wave::Square, 0.25, 0.001, 20});
  return t;
}
}  // namespace

// The case numbers are also the numbers in the "sfx/N" ids, so reordering them changes which sound
// an id plays.
Pcm MakeEffect(int index) {
  Track t(0);
  switch (index) {
    case 0: t = DiceRoll(); break;
    case 1: t = ButtonBlip(); break;
    case 2: t = PieceStop(); break;
    case 3: t = BetCoins(); break;
    case 4: t = LadderClimb(); break;
    case 5: t = PlayerLeft(); break;
    case 6: t = WinJingle(); break;
    case 7: t = SnakeSlide(); break;
    case 8: t = Shield(); break;
    case 9: t = MagnetStep(); break;
    case 10: t = Catapult(); break;
    case 11: t = Swap(); break;
    case 12: t = Freeze(); break;
    case 13: t = CobraStrike(); break;
    case 14: t = Rattle(); break;
    // An unknown number returns an empty clip without rendering the placeholder track.
    default: return {};
  }
  return Pcm{t.ToSamples()};
}

std::vector<std::string> ClipIds() {
  std::vector<std::string> ids;
  for (int i = 0; i < EFFECT_COUNT; ++i) ids.push_back("sfx/" + std::to_string(i));
  ids.push_back("music/main");
  return ids;
}

Pcm MakeClip(const std::string& id) {
  if (id == "music/main") return MakeMusic();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  if (id.rfind("sfx/", 0) != 0) return {};
  const std::string digits = id.substr(4);
  // Digits only, and at most two, so std::stoi can neither throw nor overflow. "sfx/07" plays
  // effect 7, while "sfx/99" passes here and gets its empty clip from MakeEffect.
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return {};
  return MakeEffect(std::stoi(digits));
}

}  // namespace coil::synth
