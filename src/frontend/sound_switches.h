#pragma once

#include <string>

#include "engine/world/component.h"

namespace coil {

class Image;

// The menu's sound and vibration switches and the menu's own sounds, on the menu's object.
// When the menu starts: both switches show the stored state, the phone vibrates once when
// vibration is on, and the music plays.
class SoundSwitches : public Component {
 public:
  static constexpr const char* VIBRATE_KEY = "Vibrate";  // 1 on (the default), 0 off

  std::string toggleOn, toggleOff;  // sprite ids of a switch
  Image* vibrateToggle = nullptr;
  Image* soundToggle = nullptr;

  // The vibration switch: flips "Vibrate".
  void Vibration_Btn();
  // Shows the stored sound state; the switching itself is MuteMusic, bound before it.
  void Sound_Btn();
  void MuteMusic();
  void StopMusic();
  void Play(int index);
  void PlayButtonSound();

  static bool VibrationOn(App& app);

 protected:
  void Start() override;

 private:
  void ShowSwitches();
};

}  // namespace coil
