#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/sdl/mixer_audio_device.h"
#include "backends/sdl/sdl_library.h"
#include "canvas_fixture.h"
#include "engine/log/debug_log.h"

namespace coil {
namespace {

// With SDL's dummy audio driver the mixer opens as on a real sound card.
TEST(MixerAudioDevice, PlaysKnownClipsAndLogsUnknownOnesOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SdlLibrary sdl({false, true});
  DebugLog log;
  MixerAudioDevice device(log);
  ASSERT_TRUE(device.open()) << log.Last(1).at(0);
  int source = 0;
  device.StartLoop(&source, "music/main", 0.5f);
  device.SetLoopVolume(&source, 0);
  for (int i = 0; i < 20; ++i) device.PlayOnce("sfx/" + std::to_string(i % 15), 1);
  device.PlayOnce("sfx/99", 1);
  device.PlayOnce("sfx/99", 1);
  device.StopLoop(&source);
  device.StopLoop(&source);
  EXPECT_EQ(LinesWith(log, "Sound 'sfx/99' does not exist"), 1u);
}

}  // namespace
}  // namespace coil
