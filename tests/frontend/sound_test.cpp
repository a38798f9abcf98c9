// Music and effects, the one sound switch and the vibration switch, across restarts.
#include <gtest/gtest.h>

#include <filesystem>

#include "backends/headless/headless_runner.h"
#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "frontend/sound_switches.h"
#include "match/sound_manager.h"
#include "scenes/art_ids.h"
#include "scenes/scenes.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

// One phone on a profile file, started as the game starts, with the menu's switches.
struct Phone {
  // The switches exist only after StartApp, so they are looked up once the first frame has run.
  // The world owns them, and the pointer is good only while that scene stays loaded.
  explicit Phone(const fs::path& profile) : app(AppOptions{.settingsPath = profile.string()}) {
    StartApp(app);
    runner.Step();
    switches = app.world().FindObjectOfType<SoundSwitches>();
  }
  SoundManager& Sound() { return *app.Instance<SoundManager>(); }
  // An unchecked cast, which holds because the headless app records its audio instead of playing
  // it.
  RecordingAudioDevice& Audio() { return static_cast<RecordingAudioDevice&>(app.audio()); }
  // The sound switch as the scene binds it: MuteMusic, then Sound_Btn.
  void PressSound() {
    switches->MuteMusic();
    switches->Sound_Btn();
  }

  // Declared before the runner, which keeps a reference to it.
  App app;
  HeadlessRunner runner{app};
  SoundSwitches* switches = nullptr;
};

// Each test passes its own name, so no two share a file. Removing a file that does not exist is no
// error, so the first run works as well.
fs::path FreshProfile(const std::string& name) {
  fs::path file = fs::path(::testing::TempDir()) / ("coilrush_sound_" + name + ".db");
  fs::remove(file);
  return file;
}

TEST(Sound, AFreshInstallPlaysWithSoundAndVibrationOnAndVibratesOnce) {
  Phone phone(FreshProfile("fresh"));
  EXPECT_FALSE(phone.Sound().muteMusic);
  EXPECT_TRUE(phone.Sound().MusicSource->isPlaying());
  EXPECT_EQ(phone.switches->soundToggle->sprite, art::TOGGLE_ON);
  EXPECT_EQ(phone.switches->vibrateToggle->sprite, art::TOGGLE_ON);
  // The one vibration comes from starting up, as nothing has been pressed yet.
  EXPECT_EQ(phone.app.screen().vibrations, 1);
  phone.Sound().Play(Sfx::BUTTON);
  // Play was the latest call, so the last recorded event is the effect and not the music started
  // earlier.
  EXPECT_EQ(phone.Audio().events.back().clip, "sfx/1");
  EXPECT_GT(phone.Audio().events.back().volume, 0);
}

TEST(Sound, SwitchingSoundOffMutesMusicAndEffectsAndSurvivesARestart) {
  fs::path profile = FreshProfile("restart");
  {
    // The scope ends the first phone before the second opens the same profile, as a real restart
    // would.
    Phone phone(profile);
    phone.PressSound();
    // The switch is stored as the text "True" or "False", while the vibration switch is stored as
    // the number 0 or 1.
    EXPECT_EQ(phone.app.settings().GetString("MusicMute"), "True");
    EXPECT_EQ(phone.switches->soundToggle->sprite, art::TOGGLE_OFF);
    EXPECT_TRUE(phone.Sound().MusicSource->mute());
    EXPECT_TRUE(phone.Sound().EffectsSource->mute());
  }
  Phone again(profile);
  EXPECT_TRUE(again.Sound().muteMusic);
  EXPECT_TRUE(again.Sound().MusicSource->mute());
  EXPECT_EQ(again.switches->soundToggle->sprite, art::TOGGLE_OFF);
  again.Sound().Play(Sfx::DICE_ROLL);
  EXPECT_EQ(again.Audio().events.back().clip, "sfx/0");
  // A muted effect is still recorded, only with volume 0, so the volume is checked and not the
  // number of events.
  EXPECT_EQ(again.Audio().events.back().volume, 0) << "effects are silent too";
  // This press starts from the restored state. Reaching "False" shows that the switch flips what
  // was loaded from the profile, not a default.
  again.PressSound();
  EXPECT_EQ(again.app.settings().GetString("MusicMute"), "False");
  EXPECT_FALSE(again.Sound().EffectsSource->mute());
}

TEST(Sound, TheVibrationSwitchPressedTwiceIsOnAgainAndOffMeansNoVibrationAtStart) {
  fs::path profile = FreshProfile("vibrate");
  {
    Phone phone(profile);
    phone.switches->Vibration_Btn();
    // The fallback of -1 is neither on nor off, so a key that was never written cannot pass for a
    // stored 0.
    EXPECT_EQ(phone.app.settings().GetInt("Vibrate", -1), 0);
    EXPECT_EQ(phone.switches->vibrateToggle->sprite, art::TOGGLE_OFF);
  }
  {
    Phone phone(profile);
    // A fresh profile gives 1 here, so the 0 shows that the stored switch is read before the
    // start-up vibration. The next press then turns it on again across the restart.
    EXPECT_EQ(phone.app.screen().vibrations, 0);
    phone.switches->Vibration_Btn();
    EXPECT_EQ(phone.app.settings().GetInt("Vibrate", -1), 1);
    EXPECT_EQ(phone.switches->vibrateToggle->sprite, art::TOGGLE_ON);
  }
}

TEST(Sound, AnEffectIndexWithNoClipPlaysNothing) {
  Phone phone(FreshProfile("range"));
  // Counted after start-up, since the music may already have left events.
  std::size_t before = phone.Audio().events.size();
  // SFX_COUNT is one past the last effect and -1 lies below the first, so both ends of the range
  // are covered.
  phone.Sound().Play(SFX_COUNT);
  phone.Sound().Play(-1);
  EXPECT_EQ(phone.Audio().events.size(), before);
}

}  // namespace
}  // namespace coil
