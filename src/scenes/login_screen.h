#pragma once

namespace coil {

struct MenuScene;

// The login screen's parts of "MainMenu": the social login button and status line on the start
// menu ("FacebookLoginButton", "FbLoginStatus"), the settings popup's "SettingsLoginButton" and
// "LogoutButton", and the FbManager that drives them.
void BuildLoginScreen(MenuScene& scene);
// The welcome and daily reward panels ("WelcomeRewardPanel", "RewardPanel", each closed by its
// "...CollectButton") and the RewardManager beside the MenuManager.
void BuildRewardPanels(MenuScene& scene);

}  // namespace coil
