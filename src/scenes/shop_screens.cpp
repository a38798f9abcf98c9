/*
 * Builds the menu's economy panels and wires their buttons to the components that do the work.
 * BuildShopScreens first creates those components on one object, because the Build functions store
 * references to them in tap handlers and put widget pointers into their fields. Each panel starts
 * hidden and is shown by a button on the home screen, or by the menu for the settings.
 * BuildTutorial must run after BuildLoadout, as it finds the loadout's panel and buttons by name.
 * Last, one CurrencyCounters component takes over the coin and gem texts, and the shop, the store
 * and the video ladder share a callback that refreshes them.
 */
#include "scenes/shop_screens.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "match/currency.h"
#include "frontend/currency_counters.h"
#include "frontend/iap_manager.h"
#include "frontend/loadout.h"
#include "frontend/menu_manager.h"
#include "frontend/shop_manager.h"
#include "frontend/small_components.h"
#include "frontend/sound_switches.h"
#include "frontend/tutorial.h"
#include "scenes/art_ids.h"
#include "scenes/main_menu.h"
#include "scenes/scene_widgets.h"
#include "frontend/ads_click_button.h"
#include "services/ads_manager.h"
#include "services/game_analytics.h"
#include "services/main_menu.h"

namespace coil {

namespace {

using namespace widgets;

// Base of a panel's layers: the blocker takes this order, the card +1 and the contents +2 or more.
// The chest starts at +10, so that its blocker also covers the loadout panel it opens from.
constexpr int PANEL_ORDER = 2000;  // above the menu's popups, the lobby and the bet presentation
// The gap of two leaves MENU_ORDER + 1 for the tutorial's rim, which must lie behind the buttons
// of this row.
constexpr int HOME_ORDER = MENU_ORDER + 2;
// The tutorial's rim, hint and arrow are placed from this value too, so they move along with the
// row.
constexpr float ROW_Y = -3.4f;  // the home screen's row of economy buttons, below the modes
constexpr Color INK = Color::Hex(0x1d2a3a);
constexpr Vec2 POPUP_SIZE{5.0f, 7.6f};

// The gem price of each power-up in the shop, by id − 1.
constexpr std::array<int, 5> SHOP_PRICES = {5, 6, 6, 8, 8};
// "$0.99" of 99 US cents, as the store reports its prices.
std::string PriceText(int cents) {
  // The remainder is padded to two digits: 405 cents gives "$4.05", where a plain %d would give
  // "$4.5".
  char text[24];
  std::snprintf(text, sizeof text, "$%d.%02d", cents / 100, cents % 100);
  return text;
}

// "+100 coins $0.50"; built by appending, as GCC 12 at -O3 warns falsely of "+" + text.
std::string PackLabel(const StorePack& pack, bool plus) {
  // The grid of packs passes false and gets the same text without the sign.
  std::string label = plus ? "+" : "";
  label.append(std::to_string(pack.amount)).append(" ").append(pack.currency).append(" ");
  return label.append(PriceText(pack.priceCents));
}

// Takes any callable and ties it to the life of the owner through its watcher. Pass as owner the
// component that the action works on, since actions here mostly hold it by reference.
template <class Action>
void OnTap(Button& button, Component& owner, Action action) {
  button.onClick.Add(action, owner.Watcher());
}

// A pop-up panel, hidden, with its blocker, card and title; returns its root.
GameObject& MakePanel(World& world, Transform* canvas, const std::string& name, const std::string& title,
                      int order = PANEL_ORDER) {
  // Everything a panel shows hangs under this root, so one SetActive call shows or hides the
  // whole. The order given here must also be given to MakeCloseButton and used for the contents,
  // or they would end up behind the card.
  GameObject& root = MakeObject(world, name, canvas, {0, 0}, {5.4f, 9.6f}, false);
  MakeBlocker(world, name + "Blocker", &root.transform(), order);
  MakeImage(world, name + "Card", &root.transform(), {0, 0}, POPUP_SIZE, art::POPUP, Color::White(), order + 1);
  MakeText(world, name + "Title", &root.transform(), {0, 3.3f}, {4.6f, 0.6f}, title, 0.42f, order + 2, INK).bold = true;
  return root;
}

Button& MakeCloseButton(World& world, GameObject& panel, const std::string& name, const std::string& label, Vec2 at,
                        int order = PANEL_ORDER) {
  // The button lies one layer above the card only if the order is the one the panel was made with;
  // the chest therefore passes PANEL_ORDER + 10 to both calls.
  Button& close = MakeButton(world, name, &panel.transform(), at, {1.8f, 0.6f}, label, art::BUTTON, order + 2);
  OnTap(close, close, [&panel] { panel.SetActive(false); });
  return close;
}

// Carries the two texts made inside BuildShop out to BuildShopScreens, which hands them to the
// counters' follower.
struct Counters {
  Text* shopCoins = nullptr;
  Text* shopGems = nullptr;
};

// Builds two panels, the loadout and the chest above it, and fills the widget arrays of the
// component as it goes. The component is given pointers only, so each array place must hold the
// widget its index stands for: slots by position, kinds by id − 1, chest counts by place.
void BuildLoadout(MenuScene& scene, PowerupLoadout& loadout) {
  World& world = scene.world;
  GameObject& panel = MakePanel(world, scene.canvas, "LoadoutPanel", "Power-ups for the match");
  Transform* at = &panel.transform();
  // Ordered by id − 1, like the row of kinds below, so that a picture and its id stay together.
  loadout.allPowerups = {art::POWERUP_ICONS[0], art::POWERUP_ICONS[1], art::POWERUP_ICONS[2], art::POWERUP_ICONS[3],
                         art::POWERUP_ICONS[4]};
  MakeText(world, "LoadoutSlotsLabel", at, {0, 2.55f}, {4.6f, 0.4f}, "Up to three, used once each", 0.28f,
           PANEL_ORDER + 2, INK);
  // Positions 0, 1 and 2 lie at x = -1.4, 0 and 1.4.
  for (int pos = 0; pos < PowerupLoadout::SLOTS; ++pos) {
    Button& slot = MakeButton(world, "LoadoutSlot_" + std::to_string(pos), at, {(pos - 1) * 1.4f, 1.7f},
                              {1.1f, 1.1f}, "", art::CHOICE_BUTTON, PANEL_ORDER + 2);
    // The position is captured by value, because the loop variable is gone by the time of a tap;
    // the loadout outlives this function and is held by reference.
    OnTap(slot, loadout, [&loadout, pos] { loadout.DisablePower(pos); });
    loadout.powerupButton[static_cast<std::size_t>(pos)] = &slot;
  }
  MakeText(world, "LoadoutKindsLabel", at, {0, 0.75f}, {4.6f, 0.4f}, "Your stock: tap to take one", 0.28f,
           PANEL_ORDER + 2, INK);
  // Ids start at 1 and arrays at 0, hence the id − 1 throughout. Id 1 lies at x = -1.9, id 3 at 0
  // and id 5 at 1.9.
  for (int id = 1; id <= PowerupLoadout::KINDS; ++id) {
    float x = -1.9f + (id - 1) * 0.95f;
    Button& kind = MakeButton(world, "LoadoutKind_" + std::to_string(id), at, {x, 0.05f}, {0.8f, 0.8f}, "",
                              art::POWERUP_ICONS[id - 1], PANEL_ORDER + 2);
    OnTap(kind, loadout, [&loadout, id] { loadout.AddPowerup(id); });
    loadout.powerupCount[static_cast<std::size_t>(id - 1)] = &MakeText(
        world, "LoadoutCount_" + std::to_string(id), at, {x, -0.6f}, {0.8f, 0.4f}, "0", 0.32f, PANEL_ORDER + 2, INK);
  }
  Button& chestButton =
      MakeButton(world, "ChestButton", at, {-1.1f, -2.6f}, {1.8f, 0.6f}, "Chest", art::BUTTON, PANEL_ORDER + 2);
  MakeCloseButton(world, panel, "CloseLoadoutButton", "Done", {1.1f, -2.6f});

  GameObject& chest = MakePanel(world, scene.canvas, "PowerChest", "Your chest", PANEL_ORDER + 10);
  for (int index = 0; index < PowerupLoadout::KINDS; ++index) {
    // CHEST_INDEX turns a place in the chest into a kind, so the chest can have an order of its
    // own. The picture and the name go by kind, but the count text below is stored by place, so
    // code that fills the counts needs the same mapping.
    const auto kind = static_cast<std::size_t>(CHEST_INDEX[static_cast<std::size_t>(index)]);
    float x = -1.9f + index * 0.95f;
    MakeImage(world, "ChestKind_" + std::to_string(index), &chest.transform(), {x, 0.8f}, {0.8f, 0.8f},
              art::POWERUP_ICONS[kind], Color::White(), PANEL_ORDER + 12);
    MakeText(world, "ChestName_" + std::to_string(index), &chest.transform(), {x, 1.35f}, {0.9f, 0.3f},
             POWERUP_NAMES[kind], 0.2f, PANEL_ORDER + 12, INK)
        .bold = true;
    loadout.chestPowerupCount[static_cast<std::size_t>(index)] =
        &MakeText(world, "ChestCount_" + std::to_string(index), &chest.transform(), {x, 0.1f}, {0.8f, 0.4f}, "0",
                  0.32f, PANEL_ORDER + 12, INK);
  }
  MakeCloseButton(world, chest, "CloseChestButton", "Close", {0, -2.6f}, PANEL_ORDER + 10);
  // The loadout needs this pointer before the chest button can be tapped, as the tap goes to
  // OpenChestPowerup and not straight to the panel.
  loadout.powerChest = &chest;
  OnTap(chestButton, loadout, [&loadout] { loadout.OpenChestPowerup(); });

  // Shared by both openers. The counts are brought up to date before the panel appears, so that it
  // never opens with the "0" it was built with or with an earlier stock.
  auto openPanel = [&loadout, &panel] {
    loadout.UpdatePowerupsCount();
    panel.SetActive(true);
  };
  Button& open = MakeButton(world, "LoadoutButton", scene.home, {-1.75f, ROW_Y}, {1.65f, 0.6f}, "Power-ups",
                            art::CHOICE_BUTTON, HOME_ORDER);
  OnTap(open, loadout, openPanel);
  // The power-up step of a private room: the same loadout, above it.
  if (scene.powerupCard) {
    // Without a powerupCard this button does not exist, which is why BuildTutorial checks for it
    // before use.
    Button& choose = MakeButton(world, "PowerupChooseButton", scene.powerupCard, {0, 0.2f}, {2.8f, 0.7f},
                                "Choose power-ups", art::CHOICE_BUTTON, MENU_POPUP_ORDER + 2);
    OnTap(choose, loadout, openPanel);
  }
}

// Fills one panel from two sources: power-ups for gems go through the shop, packs for money
// through the store. The panel also serves as the target of the private room's shop button.
void BuildShop(MenuScene& scene, ShopManager& shop, IapManager& iap, Counters& counters) {
  World& world = scene.world;
  GameObject& panel = MakePanel(world, scene.canvas, "ShopPanel", "Shop");
  Transform* at = &panel.transform();
  counters.shopCoins = &MakeText(world, "ShopCoinsText", at, {-1.1f, 2.65f}, {2.0f, 0.4f}, "", 0.32f, PANEL_ORDER + 2, INK);
  counters.shopGems = &MakeText(world, "ShopGemsText", at, {1.1f, 2.65f}, {2.0f, 0.4f}, "", 0.32f, PANEL_ORDER + 2, INK);
  MakeText(world, "ShopPowerupsLabel", at, {0, 2.1f}, {4.6f, 0.4f}, "Power-ups for gems", 0.3f, PANEL_ORDER + 2, INK);
  // The count of ids must match the length of SHOP_PRICES, which is indexed by id − 1. Id 2, for
  // example, reads place 1 and costs 6 gems.
  for (int id = 1; id <= 5; ++id) {
    float x = -1.9f + (id - 1) * 0.95f;
    int price = SHOP_PRICES[static_cast<std::size_t>(id - 1)];
    std::string word(PowerupWord(id));
    Button& buy = MakeButton(world, "ShopBuy_" + word, at, {x, 1.4f}, {0.8f, 0.8f}, "", art::POWERUP_ICONS[id - 1],
                             PANEL_ORDER + 2);
    // The price is captured with the id, so the tap charges the same number that is printed below
    // the button.
    OnTap(buy, shop, [&shop, id, price] { shop.BuyPowerup(id, price); });
    MakeText(world, "ShopPrice_" + word, at, {x, 0.75f}, {0.8f, 0.4f}, std::to_string(price), 0.3f, PANEL_ORDER + 2,
             INK);
  }
  // Currency is sold, never given away: these two start the store's purchase of the smallest
  // pack, with its price on the button.
  const StorePack& coinPack = *IapManager::FindPack(IapManager::coin100);
  // Both products must be in the pack table, since the pointer from FindPack is dereferenced at
  // once.
  const StorePack& gemPack = *IapManager::FindPack(IapManager::gems5);
  Button& coins = MakeButton(world, "ShopCoinsButton", at, {-1.1f, 0.0f}, {2.0f, 0.6f},
                             PackLabel(coinPack, true),
                             art::CHOICE_BUTTON, PANEL_ORDER + 2);
  OnTap(coins, iap, [&iap] { iap.BuyProduct(IapManager::coin100); });
  Button& gems = MakeButton(world, "ShopGemsButton", at, {1.1f, 0.0f}, {2.0f, 0.6f},
                            PackLabel(gemPack, true),
                            art::CHOICE_BUTTON, PANEL_ORDER + 2);
  OnTap(gems, iap, [&iap] { iap.BuyProduct(IapManager::gems5); });
  MakeText(world, "ShopPacksLabel", at, {0, -0.7f}, {4.6f, 0.4f}, "Coin and gem packs", 0.3f, PANEL_ORDER + 2, INK);
  for (std::size_t i = 0; i < IapManager::PACKS.size(); ++i) {
    const StorePack& pack = IapManager::PACKS[i];
    // Three columns and two rows: pack 4 falls in column 1, at x = 0 and y = -2.15. The grid holds
    // six packs; a seventh, at index 6, would land on top of index 3.
    float x = -1.55f + static_cast<float>(i % 3) * 1.55f;
    float y = i < 3 ? -1.35f : -2.15f;
    std::string label = PackLabel(pack, false);
    // A string of its own, which the handler copies, so that the tap does not depend on this
    // loop's variables.
    std::string id = pack.productId;
    Button& buy = MakeButton(world, std::string("StorePack_") + pack.itemId, at, {x, y}, {1.5f, 0.65f}, label,
                             art::CHOICE_BUTTON, PANEL_ORDER + 2);
    OnTap(buy, iap, [&iap, id] { iap.BuyProduct(id); });
  }
  MakeCloseButton(world, panel, "CloseShopButton", "Close", {0, -3.1f});
  Button& open =
      MakeButton(world, "ShopButton", scene.home, {0, ROW_Y}, {1.65f, 0.6f}, "Shop", art::CHOICE_BUTTON, HOME_ORDER);
  OnTap(open, shop, [&panel] { panel.SetActive(true); });
  // A private room's join that needs more coins than the player has offers the shop.
  if (GameObject* privateShop = world.FindObject("PrivateShopButton", true)) {
    // Nothing is wired when the world has no such button or the object carries no Button. The
    // private room's screens must be built earlier for the lookup to find it.
    if (auto* button = privateShop->GetComponent<Button>()) OnTap(*button, shop, [&panel] { panel.SetActive(true); });
  }
}

// Builds the ladder's slots with the markers of their states, and gives the ladder the pointers it
// needs to switch between them. It also installs onGranted, which shows a reward once the ladder
// reports one.
void BuildFreeRewards(MenuScene& scene, AdsClick_Button& ladder) {
  World& world = scene.world;
  GameObject& panel = MakePanel(world, scene.canvas, "FreeRewardsPanel", "Free rewards");
  Transform* at = &panel.transform();
  GameObject& prompt = MakeText(world, "AdPrompt", at, {0, 2.6f}, {4.6f, 0.4f}, "Watch a video, collect a reward",
                                0.28f, PANEL_ORDER + 2, INK)
                           .gameObject();
  GameObject& video = MakeImage(world, "AdVideoIcon", at, {2.0f, 3.3f}, {0.5f, 0.5f}, art::COIN_ICON, Color::White(),
                                PANEL_ORDER + 2)
                          .gameObject();
  using Method = void (AdsClick_Button::*)();
  // The order must match REWARDS, because one index picks both the label on the button and the
  // method its tap runs.
  const std::array<Method, 5> methods = {&AdsClick_Button::Collect_20_Coins_1, &AdsClick_Button::Collect_5_Gems,
                                         &AdsClick_Button::Collect_20_Coins_2, &AdsClick_Button::Collect_50_Coins,
                                         &AdsClick_Button::Collect_10_Gems};
  for (int slot = 0; slot < AdsClick_Button::SLOTS; ++slot) {
    auto i = static_cast<std::size_t>(slot);
    const AdRung& rung = AdsClick_Button::REWARDS[i];
    std::string n = std::to_string(slot + 1);
    // The fifth slot lies at 1.8 - 3.8 = -2.0 and ends at -2.4. The toast below spans -2.42 to
    // -2.78 and the close button begins at -2.8, so taller or wider-spaced slots would run into
    // them.
    float y = 1.8f - slot * 0.95f;
    Button& button = MakeButton(world, "AdSlot_" + n, at, {0, y}, {4.0f, 0.8f},
                                std::to_string(rung.amount) + " " + rung.currency, art::CHOICE_BUTTON, PANEL_ORDER + 2);
    Method method = methods[i];
    // A pointer to a member function needs an object to run on, so the handler keeps the pointer
    // by value and calls it on the ladder.
    OnTap(button, ladder, [&ladder, method] { (ladder.*method)(); });
    ladder.myButton[i] = &button;
    Transform* b = &button.transform();
    // The button's own shape, dimmed, rather than a box over its rounded ends.
    ladder.Disable[i] = &MakeImage(world, "AdSlotDisable_" + n, b, {0, 0}, {4.0f, 0.8f}, art::CHOICE_BUTTON,
                                   Color::Hex(0x1d2a3a, 0.35f), PANEL_ORDER + 4)
                             .gameObject();
    // The picture covers the whole button and must not catch the taps meant for it.
    ladder.Disable[i]->GetComponent<Image>()->raycastTarget = false;
    // This word and the next two take nearly the same place at the right end of the button, so
    // they can be read only while one of them is shown.
    ladder.Lock[i] = &MakeText(world, "AdSlotLock_" + n, b, {1.5f, 0}, {0.9f, 0.5f}, "Locked", 0.24f,
                               PANEL_ORDER + 5, Color::White())
                          .gameObject();
    ladder.Collect[i] = &MakeText(world, "AdSlotCollect_" + n, b, {1.5f, 0}, {0.9f, 0.5f}, "Watch", 0.26f,
                                  PANEL_ORDER + 5, Color::Hex(0x2f8f4e))
                             .gameObject();
    ladder.Claimed[i] = &MakeText(world, "AdSlotClaimed_" + n, b, {1.45f, 0}, {1.0f, 0.5f}, "Collected", 0.22f,
                                  PANEL_ORDER + 5, Color::White())
                             .gameObject();
  }
  MakeCloseButton(world, panel, "CloseFreeRewardsButton", "Close", {0, -3.1f});

  // A granted reward: "+40 coins" for two seconds, and a coin flying from the slot to the
  // home screen's counter.
  // Between the last slot and Close, clear of both.
  Text& toast = MakeText(world, "RewardToast", at, {0, -2.6f}, {4.0f, 0.36f}, "", 0.3f, PANEL_ORDER + 6,
                         Color::Hex(0x2f8f4e));
  toast.bold = true;
  toast.raycastTarget = false;
  toast.gameObject().AddComponent<DisableMe>().seconds = 2;
  toast.gameObject().SetActive(false);
  // The handler below keeps the menu's pointer and reads its counters at the time of the reward,
  // so a counter assigned after this function is still found.
  MenuManager* menu = &scene.menu;
  // Slot numbers start at 1, so slot 1 reads place 0 of REWARDS and of myButton.
  ladder.onGranted = [&world, &toast, &ladder, menu](int slotNumber) {
    const AdRung& rung = AdsClick_Button::REWARDS[static_cast<std::size_t>(slotNumber - 1)];
    // Compared as text. Any other currency is treated as gems, both for the picture and for the
    // counter flown to.
    bool coins = std::string_view(rung.currency) == "coins";
    toast.text = std::string("+").append(std::to_string(rung.amount)).append(" ").append(rung.currency);
    toast.gameObject().SetActive(false);
    toast.gameObject().SetActive(true);  // a new showing restarts its two seconds
    Text* counter = coins ? menu->totalCoin_Txt : menu->totalGem_Txt;
    Button* slot = ladder.myButton[static_cast<std::size_t>(slotNumber - 1)];
    // The toast is already showing here; a missing counter or slot only drops the flight.
    if (!counter || !slot) return;
    // Made without a parent, so closing the panel during the flight does not hide the coin.
    Image& coin = MakeImage(world, "FlyingCoin", nullptr, {0, 0}, {0.4f, 0.4f}, coins ? art::COIN_ICON : art::GEM_ICON,
                            Color::White(), PANEL_ORDER + 7);
    coin.raycastTarget = false;
    coin.transform().SetPosition(slot->transform().position());
    auto& flight = coin.gameObject().AddComponent<CoinAnimation>();
    flight.targetPoint = &counter->gameObject();
    // The wait counts against the 1.5 seconds given to DisableMe below, so about 1.3 remain for
    // the flight. A slower coin needs a longer limit.
    flight.startWait = 0.2;
    flight.coinSpeed = 0.08f;
    coin.gameObject().AddComponent<DisableMe>().seconds = 1.5;
  };

  auto& look = panel.AddComponent<MainMenu>();
  look.adPrompt = &prompt;
  look.videoButton = &video;
  Button& open = MakeButton(world, "FreeRewardsButton", scene.home, {1.75f, ROW_Y}, {1.65f, 0.6f}, "Free coins",
                            art::CHOICE_BUTTON, HOME_ORDER);
  OnTap(open, ladder, [&panel] { panel.SetActive(true); });
}

// The home screen's gear opens it (MenuManager.Settings_Btn).
void BuildSettings(MenuScene& scene, SoundSwitches& switches) {
  World& world = scene.world;
  GameObject& panel = MakePanel(world, scene.canvas, "MenuSettingsPopup", "Settings");
  // This is how the gear reaches the panel: the menu gets its root, and no opening button is made
  // here.
  scene.menu.popSettings = &panel;
  Transform* at = &panel.transform();
  switches.toggleOn = art::TOGGLE_ON;
  switches.toggleOff = art::TOGGLE_OFF;
  MakeText(world, "MenuSoundLabel", at, {-0.9f, 1.2f}, {1.8f, 0.4f}, "Sound", 0.34f, PANEL_ORDER + 2, INK);
  Button& sound = MakeButton(world, "MenuSoundToggle", at, {1.0f, 1.2f}, {1.0f, 0.5f}, "", art::TOGGLE_ON,
                             PANEL_ORDER + 2);
  // The switching first, then the picture that shows what was stored.
  OnTap(sound, switches, [&switches] {
    switches.MuteMusic();
    switches.Sound_Btn();
  });
  // The picture to swap is the button's own Image, so the switches change the very widget that is
  // tapped. The vibration toggle works the same way.
  switches.soundToggle = sound.GetComponent<Image>();
  MakeText(world, "MenuVibrateLabel", at, {-0.9f, 0.3f}, {1.8f, 0.4f}, "Vibration", 0.34f, PANEL_ORDER + 2, INK);
  Button& vibrate = MakeButton(world, "MenuVibrateToggle", at, {1.0f, 0.3f}, {1.0f, 0.5f}, "", art::TOGGLE_ON,
                               PANEL_ORDER + 2);
  OnTap(vibrate, switches, [&switches] { switches.Vibration_Btn(); });
  switches.vibrateToggle = vibrate.GetComponent<Image>();
  MakeCloseButton(world, panel, "CloseMenuSettingsButton", "Close", {0, -2.6f});
}

// Places a hint on the home screen around the loadout's button and ends it when either opener of
// the loadout is tapped. The prompt is a child of the home screen, so it disappears whenever that
// screen is hidden.
void BuildTutorial(MenuScene& scene) {
  World& world = scene.world;
  GameObject& prompt = MakeObject(world, "TutorialPrompt", scene.home, {0, 0}, {5.4f, 9.6f});
  // A gold rim round the Power-ups button: the button's own shape, a little larger, behind it.
  Image& blocker = MakeImage(world, "TutorialBlocker", &prompt.transform(), {-1.75f, ROW_Y}, {1.85f, 0.8f},
                             art::CHOICE_BUTTON, Color::Hex(0xffd54a), HOME_ORDER - 1);
  // The rim stands out 0.1 on each side, as 1.85 by 0.8 surrounds 1.65 by 0.6. It, the hint and
  // the arrow are left out of hit tests so that they take no taps from the buttons.
  blocker.raycastTarget = false;
  // Inside the screen, under the arrow's tip.
  Text& hint = MakeText(world, "TutorialHint", &prompt.transform(), {-0.75f, ROW_Y - 1.15f}, {3.6f, 0.4f},
                        "Pick your power-ups here", 0.26f, HOME_ORDER + 1);
  hint.raycastTarget = false;
  // Below the button, pointing up at it.
  Image& arrow = MakeImage(world, "TutorialArrow", &prompt.transform(), {-1.75f, ROW_Y - 0.7f}, {0.35f, 0.45f},
                           "ui/tutorial_arrow", Color::White(), HOME_ORDER + 1);
  // Mirrors the picture top to bottom, which turns its tip up towards the button.
  arrow.transform().localScale.y = -1;
  arrow.raycastTarget = false;
  auto& tutorial = arrow.gameObject().AddComponent<Tutorial>();
  tutorial._speed = 0.5f;
  tutorial._distance = 0.15f;
  // Found by name, so this is null unless BuildLoadout has already made the panel.
  tutorial.tutorialMenu = world.FindObject("LoadoutPanel", true);
  tutorial.tutorialPrompt = &prompt;
  tutorial.visualBlocker = &blocker.gameObject();
  Tutorial* dismiss = &tutorial;
  for (const char* opener : {"LoadoutButton", "PowerupChooseButton"}) {
    if (GameObject* button = world.FindObject(opener, true)) {
      // A second handler beside the one that opens the loadout; both run on a tap. The Button
      // needs no check because both objects come from MakeButton.
      button->GetComponent<Button>()->onClick.Add([dismiss] { dismiss->Dismiss(); }, tutorial.Watcher());
    }
  }
}

}  // namespace

void BuildShopScreens(MenuScene& scene) {
  World& world = scene.world;
  // It needs an object of its own: AdsManager keeps its whole object across scene loads, and a
  // second one destroys the object it sits on. On "ShopScreens" it would take all these screens
  // with it.
  world.CreateObject("AdsManager").AddComponent<AdsManager>();

  GameObject& screens = world.CreateObject("ShopScreens");
  auto& loadout = screens.AddComponent<PowerupLoadout>();
  auto& shop = screens.AddComponent<ShopManager>();
  auto& iap = screens.AddComponent<IapManager>();
  auto& ladder = screens.AddComponent<AdsClick_Button>();
  auto& switches = screens.AddComponent<SoundSwitches>();

  auto counters = std::make_shared<Counters>();
  BuildLoadout(scene, loadout);
  BuildShop(scene, shop, iap, *counters);
  BuildFreeRewards(scene, ladder);
  BuildSettings(scene, switches);
  BuildTutorial(scene);

  // Every counter of the menu follows the store, whoever changed it; a trade shows at once.
  auto& followers = screens.AddComponent<CurrencyCounters>();
  followers.Follow(counters->shopCoins, Currency::TOTAL_COINS, "Coins: ");
  followers.Follow(counters->shopGems, Currency::TOTAL_GEMS, "Gems: ");
  followers.Follow(scene.menu.totalCoin_Txt, Currency::TOTAL_COINS);
  followers.Follow(scene.menu.totalGem_Txt, Currency::TOTAL_GEMS);
  // The refresh callback is copied into three components and could be called after the follower is
  // gone. The watch is therefore tested before the plain pointer is used, and a late call does
  // nothing.
  LifeToken::Watch alive = followers.Watcher();
  CurrencyCounters* follower = &followers;
  auto refresh = [follower, alive] {
    if (!alive.expired()) follower->Refresh();
  };
  shop.refreshCounters = refresh;
  iap.refreshCounters = refresh;
  ladder.refreshCounters = refresh;
  // The shop's two texts were made empty, so this first call gives them their amounts.
  refresh();
}

}  // namespace coil
