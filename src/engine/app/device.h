#pragma once

#include <string>

namespace coil {

// What the game may know of the phone it runs on.
struct DeviceInfo {
  std::string uniqueIdentifier = "desktop-0000";
  std::string model = "Desktop";
  std::string graphicsDeviceId = "0";
};

// Screen and body of the phone as outputs: the backends act on them.
struct Screen {
  bool keepAwake = false;  // the screen never dims while set
  int vibrations = 0;      // how many times the phone was asked to vibrate
  int width = 540;         // pixels
  int height = 960;
};

}  // namespace coil
