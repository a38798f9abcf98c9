/*
 * Builds the main menu: the canvas, the two controllers, then each screen in turn. A MenuScene
 * carries the world, the controllers and the shared parent transforms from builder to builder, and
 * each builder stores the widgets it makes in the MenuManager or the scene for later ones to use.
 * That makes the build order matter. AddHomeButton and MakeMenuPopup are the helpers that give
 * home buttons and popups a common look and wiring.
 */
#include "scenes/main_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "frontend/menu_manager.h"
#include "online/launcher.h"
#include "scenes/art_ids.h"
#include "scenes/login_screen.h"
#include "scenes/main_menu_look.h"
#include "scenes/scene_widgets.h"
#include "scenes/shop_screens.h"

namespace coil {

using namespace widgets;

void BuildMainMenuScene(World& world) {
  GameObject& canvasObject = world.CreateObject("MainMenuCanvas");
  canvasObject.transform().size = menu_look::SCREEN;
  MakeImage(world, "MenuBackground", &canvasObject.transform(), {0, 0}, menu_look::SCREEN, art::START_BACKGROUND,
            Color::White(), MENU_ORDER - 10);
  MenuManager& menu = world.CreateObject("MenuManager").AddComponent<MenuManager>();
  Launcher& launcher = world.CreateObject("Launcher").AddComponent<Launcher>();
  // The two controllers point at each other, so both must exist before either link is set.
  menu.launcher = &launcher;
  launcher.menuManager = &menu;
  menu.selectedSprite = menu.selectedBoardSprite = art::CHOICE_SELECTED;
  menu.currentCountSprite = menu.currentBoardSprite = art::CHOICE_BUTTON;

  MenuScene scene{world, menu, launcher, &canvasObject.transform()};
  // Goes first: it fills in `home`, `homeButtons` and `loginPanel` in the scene, and the coin and
  // gem texts that BuildRewardPanels copies from the menu.
  BuildMenuHome(scene);
  BuildPlayPopup(scene);
  BuildPowerupPopup(scene);
  BuildPrivatePopup(scene);
  BuildLobby(scene);
  BuildBetPanel(scene);
  BuildShopScreens(scene);
  // Must come before BuildLoginScreen, which fetches the RewardManager that this call adds to the
  // menu's object.
  BuildRewardPanels(scene);
  BuildLoginScreen(scene);
  // Further panels of the menu (login, shop, settings, rewards) are built here, after these.
}

// Needs `scene.homeButtons` to be set already. The button is created at {0, 0} because the layout
// group places it, and a null `onTap` leaves it without a handler.
Button& AddHomeButton(MenuScene& scene, const std::string& name, const std::string& label,
                      void (MenuManager::*onTap)()) {
  Button& button = MakeButton(scene.world, name, &scene.homeButtons->transform(), {0, 0}, menu_look::HOME_BUTTON,
                              label, art::MENU_BUTTON, MENU_ORDER + 2);
  // The handler captures the manager's pointer and not `scene`, which is a local of
  // BuildMainMenuScene and is gone by the time anyone taps.
  MenuManager* menu = &scene.menu;
  if (onTap) button.onClick.Add([menu, onTap] { (menu->*onTap)(); }, menu->Watcher());
  scene.homeButtons->Rebuild();
  return button;
}

// Child names are built from `name`, and other builders look them up: BuildRewardPanels finds
// "WelcomeRewardPanelCloseButton" this way, so changing a suffix here breaks that wiring.
Transform& MakeMenuPopup(MenuScene& scene, const std::string& name, const std::string& title, Vec2 size,
                         GameObject** popup, int order) {
  World& world = scene.world;
  GameObject& root = world.CreateObject(name, scene.canvas, false);
  MakeBlocker(world, name + "Blocker", &root.transform(), order);
  Transform* card =
      &MakeImage(world, name + "Card", &root.transform(), {0, 0}, size, art::POPUP, Color::White(), order).transform();
  // The popup art's band is the top fifth of its height.
  float bandY = size.y / 2 - size.y * 0.105f;
  // On a card 3.8 high, bandY is 1.9 - 0.399 = 1.501, the middle of the band. The title box is 1.4
  // narrower than the card, which leaves 0.7 on each side, about the room the close button takes.
  Text& heading = MakeText(world, name + "Title", card, {0, bandY}, {size.x - 1.4f, 0.5f}, title, 0.42f, order + 2);
  heading.bold = true;
  Button& close = MakeButton(world, name + "CloseButton", card, {size.x / 2 - 0.45f, bandY}, {0.55f, 0.55f}, "X",
                             art::CHOICE_BUTTON, order + 2);
  GameObject* shown = &root;
  close.onClick.Add([shown] { shown->SetActive(false); }, root.Watcher());
  // The caller gets two handles: `popup` receives the root, which shows or hides the blocker and
  // the card together, and the returned card is the parent for the popup's contents.
  if (popup) *popup = &root;
  return *card;
}

void BuildMenuHome(MenuScene& scene) {
  World& world = scene.world;
  MenuManager& menu = scene.menu;
  GameObject& home = MakeObject(world, "MenuHome", scene.canvas, {0, 0}, menu_look::SCREEN, false);
  Transform* root = &home.transform();
  menu.menuHome = &home;
  scene.home = root;

  // The top bar: who is playing, and what they own.
  constexpr float BAR_Y = 4.15f;
  menu.avatarImg = &MakeImage(world, "AvatarImage", root, {-2.15f, BAR_Y}, {0.8f, 0.8f}, art::AVATARS[0],
                              Color::White(), MENU_ORDER + 1);
  // A child of the avatar image, so it moves and hides with it, and one order higher so that the
  // border lies on top.
  MakeImage(world, "AvatarFrame", &menu.avatarImg->transform(), {0, 0}, {0.8f, 0.8f}, art::AVATAR_BORDER,
            menu_look::GOLD, MENU_ORDER + 2);
  menu.playerName = &MakeText(world, "PlayerNameText", root, {-0.75f, BAR_Y}, {1.9f, 0.4f}, "", 0.3f, MENU_ORDER + 1);
  menu.playerName->align = Text::Align::Left;
  menu.playerName->bold = true;
  menu.playerName->maxCharacters = 14;
  // Coins and gems share the bar as two lines, 0.22 above and below its centre: at 4.37 and 3.93.
  MakeImage(world, "CoinIcon", root, {0.75f, BAR_Y + 0.22f}, {0.34f, 0.34f}, art::COIN_ICON, Color::White(),
            MENU_ORDER + 1);
  menu.totalCoin_Txt = &MakeText(world, "TotalCoinText", root, {1.35f, BAR_Y + 0.22f}, {0.9f, 0.34f}, "0", 0.28f,
                                 MENU_ORDER + 1);
  MakeImage(world, "GemIcon", root, {0.75f, BAR_Y - 0.22f}, {0.34f, 0.34f}, art::GEM_ICON, Color::White(),
            MENU_ORDER + 1);
  menu.totalGem_Txt = &MakeText(world, "TotalGemText", root, {1.35f, BAR_Y - 0.22f}, {0.9f, 0.34f}, "0", 0.28f,
                                MENU_ORDER + 1);
  Button& settings = MakeButton(world, "MenuSettingsButton", root, {2.3f, BAR_Y}, {0.55f, 0.55f}, "",
                                art::SETTINGS_ICON, MENU_ORDER + 1);
  MenuManager* controller = &menu;
  settings.onClick.Add([controller] { controller->Settings_Btn(); }, menu.Watcher());

  Text& title = MakeText(world, "MenuTitle", root, {0, 2.9f}, {5.0f, 0.9f}, "Coil Rush", 0.8f, MENU_ORDER + 1);
  title.bold = true;

  GameObject& column = MakeObject(world, "MenuModeButtons", root, {0, -0.7f}, menu_look::HOME_BUTTON);
  LayoutGroup& layout = column.AddComponent<LayoutGroup>();
  layout.spacing = 0.22f;
  // Must be set before the first AddHomeButton call, which parents each button to this layout and
  // rebuilds it.
  scene.homeButtons = &layout;
  Button& offline = AddHomeButton(scene, "OfflineModeButton", "Play Offline", &MenuManager::OfflineMode_Btn);
  Button& twoPlayers = AddHomeButton(scene, "TwoPlayerModeButton", "1 VS 1", &MenuManager::TwoPlayerMode_Btn);
  Button& fourPlayers = AddHomeButton(scene, "FourPlayerModeButton", "4 Players", &MenuManager::FourPlayerMode_Btn);
  Button& privateRoom = AddHomeButton(scene, "PrivateModeButton", "Private Room", &MenuManager::PrivateMode_Btn);
  // Inviting is not a mode: a gold button of its own below them.
  Image& invite = *AddHomeButton(scene, "InviteButton", "Invite Friends", &MenuManager::InvitePlayers).GetComponent<Image>();
  invite.sprite = art::BUTTON;
  invite.color = menu_look::GOLD;
  // The launcher gets the mode buttons in two groups, offline and multiplayer. A new mode button
  // has to be added to one of them by hand; the invite button is in neither.
  scene.launcher.offlineButtons = {&offline};
  scene.launcher.multiplayerButtons = {&twoPlayers, &fourPlayers, &privateRoom};

  // Until the player has a profile: the way in as a guest.
  GameObject& login = MakeObject(world, "LoginPanel", scene.canvas, {0, 0}, menu_look::SCREEN, false);
  // BuildLoginScreen later hangs the social login button and its status line on this transform.
  scene.loginPanel = &login.transform();
  menu.loginPanel = &login;
  Text& welcome = MakeText(world, "LoginTitle", &login.transform(), {0, 2.6f}, {5.0f, 0.9f}, "Coil Rush", 0.8f,
                           MENU_ORDER + 1);
  welcome.bold = true;
  // Sits at -1.5 to leave room above for the social login button, which BuildLoginScreen puts at
  // -0.4 on the same panel. That builder also passes this button on to the FbManager, so it has to
  // exist by then.
  menu.GuestBtn = &MakeButton(world, "GuestButton", &login.transform(), {0, -1.5f}, menu_look::HOME_BUTTON,
                              "Play as Guest", art::MENU_BUTTON, MENU_ORDER + 2);
}

}  // namespace coil
