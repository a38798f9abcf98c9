#pragma once

namespace coil {

struct MenuScene;

// The menu's economy screens: the power-up loadout with its chest ("LoadoutButton" on the home
// screen, and "PowerupChooseButton" in the power-up step of a private room), the shop with the
// store's packs ("ShopButton", and the private room's "PrivateShopButton"), the ladder of
// rewarded videos ("FreeRewardsButton"), the settings popup with the sound and vibration
// switches (the home screen's gear), the first-run hint, and the ad manager.
void BuildShopScreens(MenuScene& scene);

}  // namespace coil
