#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/synth/sound_synth.h"

namespace coil {
namespace {

int Peak(const synth::Pcm& pcm) {
  int peak = 0;
  for (auto s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST(Synth, EveryClipIsAnAudibleShortSound) {
  for (const std::string& id : synth::ClipIds()) {
    if (id == "music/main") continue;
    synth::Pcm pcm = synth::MakeClip(id);
    EXPECT_GT(pcm.Seconds(), 0.05) << id;
    EXPECT_LT(pcm.Seconds(), 2.0) << id;
    EXPECT_GT(Peak(pcm), 3000) << id;
    // Every effect fades out: its last samples are near silence, so it ends without a click.
    int tail = 0;
    for (std::size_t i = pcm.samples.size() - 20; i < pcm.samples.size(); ++i) tail = std::max(tail, std::abs(pcm.samples[i] + 0));
    EXPECT_LT(tail, 1500) << id;
  }
  EXPECT_EQ(synth::ClipIds().size(), 16u);
}

TEST(Synth, TheMusicLoopsWithoutASeam) {
  synth::Pcm music = synth::MakeMusic();
  EXPECT_NEAR(music.Seconds(), 19.2, 0.01);
  EXPECT_GT(Peak(music), 3000);
  // The step from the last sample back to the first is no bigger than steps inside the loop.
  int wrapStep = std::abs(music.samples.front() - music.samples.back());
  EXPECT_LT(wrapStep, 2500);
}

TEST(Synth, UnknownIdsMakeNoSound) {
  for (const char* id : {"sfx/15", "sfx/", "sfx/x", "music/other", ""}) EXPECT_TRUE(synth::MakeClip(id).samples.empty()) << id;
}

TEST(Synth, WavFilesCarryTheSamples) {
  synth::Pcm blip = synth::MakeEffect(1);
  auto wav = synth::ToWav(blip);
  ASSERT_EQ(wav.size(), 44 + blip.samples.size() * 2);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
}

}  // namespace
}  // namespace coil
