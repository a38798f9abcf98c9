#pragma once

namespace coil {

class World;

// The menu's economy screens, reached from the start screen: the power-up loadout with its
// chest ("LoadoutButton"), the shop with the store's packs ("ShopButton"), the ladder of
// rewarded videos ("FreeRewardsButton"), the sound and vibration switches
// ("MenuSettingsButton"), the first-run hint, and the ad manager. Build after the start screen.
void BuildShopScreens(World& world);

}  // namespace coil
