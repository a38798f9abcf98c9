#include "scenes/login_screen.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "frontend/menu_manager.h"
#include "frontend/reward_manager.h"
#include "online/fb_manager.h"
#include "scenes/art_ids.h"
#include "scenes/main_menu.h"
#include "scenes/main_menu_look.h"
#include "scenes/scene_widgets.h"

namespace coil {

using namespace widgets;

namespace {

constexpr Color SOCIAL_BLUE = Color::Hex(0x3b6fe0);  // tints the button art the network's blue
// Coins on odd days, gems on even days, days 1 to 8; day 9 on gives 10 coins and 5 gems.
constexpr int DAILY_REWARDS[RewardManager::TABLE_DAYS] = {100, 10, 200, 20, 300, 30, 500, 50};

// The highest drawing order in an object's tree, so that what is added lies above it.
int TopOrder(const Transform& root) {
  int top = 0;
  for (const Graphic* g : root.gameObject().GetComponents<Graphic>()) top = std::max(top, g->sortingOrder);
  for (int i = 0; i < root.childCount(); ++i) top = std::max(top, TopOrder(*root.GetChild(i)));
  return top;
}

template <class T>
void Bind(Button& button, T* target, void (T::*onTap)()) {
  button.onClick.Add([target, onTap] { (target->*onTap)(); }, target->Watcher());
}

}  // namespace

void BuildLoginScreen(MenuScene& scene) {
  World& world = scene.world;
  MenuManager& menu = scene.menu;
  FbManager& fb = world.CreateObject("FbManager").AddComponent<FbManager>();
  fb.startMenu = menu.loginPanel;
  fb.homeMenu = menu.menuHome;
  fb.mainMenuPlayerName = menu.playerName;
  fb.mainMenuProfilePicture = menu.avatarImg;
  fb.guestButton = menu.GuestBtn;
  fb.menuManager = &menu;
  fb.rewardManager = menu.GetComponent<RewardManager>();

  Transform* login = scene.loginPanel;
  fb.fbLoginButton = &MakeButton(world, "FacebookLoginButton", login, {0, -0.4f}, menu_look::ROW,
                                 "Log in with Facebook", art::CHOICE_BUTTON, MENU_ORDER + 2);
  fb.fbLoginButton->normalColor = SOCIAL_BLUE;
  // White on the network's blue: the dark label on a tinted green read poorly.
  if (GameObject* label = world.FindObject("FacebookLoginButtonLabel", true)) {
    label->GetComponent<Text>()->color = Color::White();
  }
  Bind(*fb.fbLoginButton, &fb, &FbManager::OnLoginWithFacebook);
  fb.fbLoginStatus = &MakeText(world, "FbLoginStatus", login, {0, -0.4f}, {4.6f, 0.5f}, FbManager::CONNECTING, 0.32f,
                               MENU_ORDER + 2);
  fb.fbLoginStatus->gameObject().SetActive(false);

  // The settings popup: the social login for a guest, the logout for a logged-in player.
  if (!menu.popSettings) MakeMenuPopup(scene, "MenuSettingsPopup", "Settings", {4.8f, 3.6f}, &menu.popSettings);
  Transform* settings = &menu.popSettings->transform();
  const int order = TopOrder(*settings) + 1;
  fb.fbLoginButtonSettings = &MakeButton(world, "SettingsLoginButton", settings, {0, -0.9f}, menu_look::ROW,
                                         "Log in with Facebook", art::MENU_BUTTON, order);
  Bind(*fb.fbLoginButtonSettings, &fb, &FbManager::OnLoginWithFacebook);
  fb.fbLogoutButton = &MakeButton(world, "LogoutButton", settings, {0, -0.9f}, menu_look::ROW, "Log out",
                                  art::MENU_BUTTON, order);
  Bind(*fb.fbLogoutButton, &fb, &FbManager::OnLogoutFacebook);
  fb.fbLogoutButton->gameObject().SetActive(false);
}

void BuildRewardPanels(MenuScene& scene) {
  World& world = scene.world;
  RewardManager& rewards = scene.menu.gameObject().AddComponent<RewardManager>();
  rewards.allDays.assign(std::begin(DAILY_REWARDS), std::end(DAILY_REWARDS));
  rewards.totalCoin_Txt = scene.menu.totalCoin_Txt;
  rewards.totalGem_Txt = scene.menu.totalGem_Txt;

  Transform& daily = MakeMenuPopup(scene, "RewardPanel", "Daily Reward", {4.6f, 3.8f}, &rewards.rewardPanel);
  rewards.coin_img = &MakeImage(world, "RewardCoinImage", &daily, {-0.9f, 0.1f}, {0.7f, 0.7f}, art::COIN_ICON,
                                Color::White(), MENU_POPUP_ORDER + 2)
                          .gameObject();
  rewards.rewardCoinValue = &MakeText(world, "RewardCoinValue", &daily, {-0.9f, -0.55f}, {1.4f, 0.45f}, "", 0.36f,
                                      MENU_POPUP_ORDER + 2, menu_look::TEXT_DARK);
  rewards.gem_img = &MakeImage(world, "RewardGemImage", &daily, {0.9f, 0.1f}, {0.7f, 0.7f}, art::GEM_ICON,
                               Color::White(), MENU_POPUP_ORDER + 2)
                         .gameObject();
  rewards.rewardGemValue = &MakeText(world, "RewardGemValue", &daily, {0.9f, -0.55f}, {1.4f, 0.45f}, "", 0.36f,
                                     MENU_POPUP_ORDER + 2, menu_look::TEXT_DARK);
  Bind(MakeButton(world, "RewardPanelCollectButton", &daily, {0, -1.35f}, {2.2f, 0.6f}, "Collect", art::MENU_BUTTON,
                  MENU_POPUP_ORDER + 2),
       &rewards, &RewardManager::RewardDay);

  // Over the daily panel: the first check shows both, and the welcome is what it gave.
  constexpr int WELCOME_ORDER = MENU_POPUP_ORDER + 10;
  Transform& welcome = MakeMenuPopup(scene, "WelcomeRewardPanel", "Welcome!", {4.6f, 3.8f}, &rewards.welcomeRewardPanel,
                                     WELCOME_ORDER);
  MakeText(world, "WelcomeRewardText", &welcome, {0, 0.05f}, {4.0f, 1.4f},
           "1000 coins, 50 gems and one of each power-up", 0.3f, WELCOME_ORDER + 2, menu_look::TEXT_DARK);
  Bind(MakeButton(world, "WelcomeRewardPanelCollectButton", &welcome, {0, -1.35f}, {2.2f, 0.6f}, "Collect",
                  art::MENU_BUTTON, WELCOME_ORDER + 2),
       &rewards, &RewardManager::RewardDay);
  // The daily panel under it has nothing of its own when the welcome took the day's place: the
  // x closes both, as Collect does, rather than uncovering an empty reward.
  if (GameObject* close = world.FindObject("WelcomeRewardPanelCloseButton", true)) {
    Bind(*close->GetComponent<Button>(), &rewards, &RewardManager::RewardDay);
  }
}

}  // namespace coil
