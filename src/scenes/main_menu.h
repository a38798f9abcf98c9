#pragma once

#include <string>

#include "engine/core/vec.h"

namespace coil {

class Button;
class GameObject;
class LayoutGroup;
class Launcher;
class MenuManager;
class Transform;
class World;

// The parts of "MainMenu" that panels are added to. A new panel is a function taking this,
// called from BuildMainMenuScene; a new button of the home screen goes to AddHomeButton.
struct MenuScene {
  World& world;
  MenuManager& menu;
  Launcher& launcher;
  Transform* canvas = nullptr;        // the whole screen
  Transform* home = nullptr;          // the home screen (menuHome)
  LayoutGroup* homeButtons = nullptr;  // the column of the home screen's buttons
  Transform* loginPanel = nullptr;    // shown while there is no profile
  Transform* powerupCard = nullptr;   // the last step before a search: the loadout and Start
};

// Drawing orders of the menu's layers.
inline constexpr int MENU_ORDER = 1000;
inline constexpr int MENU_POPUP_ORDER = 1500;
inline constexpr int MENU_LOBBY_ORDER = 1700;
inline constexpr int MENU_BET_ORDER = 1900;

// The menu controller, the lobby and every panel of "MainMenu".
void BuildMainMenuScene(World& world);

// A button at the end of the home screen's column, bound to `onTap` of the menu.
Button& AddHomeButton(MenuScene& scene, const std::string& name, const std::string& label, void (MenuManager::*onTap)());
// A hidden popup: a blocker, a card of `size` with `title` in its band and a close button
// "<name>CloseButton" that hides it. Returns the card, for the popup's content. `order` is the
// card's drawing order (its content goes at order + 2), above another popup when it is higher.
Transform& MakeMenuPopup(MenuScene& scene, const std::string& name, const std::string& title, Vec2 size,
                         GameObject** popup, int order = MENU_POPUP_ORDER);

// Parts, in build order; each fills the fields of MenuScene that later parts use.
void BuildMenuHome(MenuScene& scene);
void BuildPlayPopup(MenuScene& scene);
void BuildPowerupPopup(MenuScene& scene);
void BuildPrivatePopup(MenuScene& scene);
void BuildLobby(MenuScene& scene);
void BuildBetPanel(MenuScene& scene);

}  // namespace coil
