// The power-up panel of "MainScene": the five loadout buttons with their counts, the reroll
// power-up, cancel, and the avatars that take a target tap.
#include <utility>

#include "platform/multiplayer_service.h"
#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "frontend/loadout.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "scenes/art_ids.h"
#include "scenes/clip_look.h"
#include "scenes/main_scene.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {
constexpr float PANEL_Y = -2.48f;  // between the board and the lower seats
constexpr Vec2 PANEL_SIZE{5.3f, 0.44f};
constexpr Vec2 ICON{0.32f, 0.32f};
constexpr float ICON_Y = 0.05f;  // the icon over its name, both inside the panel's strip
constexpr float SLOT = 0.74f;  // scene units between button centres
constexpr int ORDER = Graphic::UI_ORDER + 10;  // over the seats' panels where they meet
constexpr Color GLOW = {1, 0.85f, 0.2f, 0.9f};
constexpr Color COUNT_BADGE = Color::Hex(0xffd23f);
constexpr Color TEXT_DARK = Color::Hex(0x1d2a3a);
// Loadout order, as the menu numbers the power-ups.
constexpr const auto& NAMES = POWERUP_NAMES;

// "Activate" lights the button, "Disable" puts it back.
void AddLooks(World& world, GameObject& button, const std::string& name) {
  auto& animator = button.AddComponent<Animator>();
  animator.AddClip({"Idle", 1, true, "", 0, ""});
  animator.AddClip({"Active", 1, true, "", 0, ""});
  animator.AddTrigger("Activate", "Active");
  animator.AddTrigger("Disable", "Idle");
  animator.SetDefaultClip("Idle");
  Image& glow = widgets::MakeImage(world, name + "Glow", &button.transform(), {0, 0}, {ICON.x + 0.2f, ICON.y + 0.2f},
                                   art::TARGET, GLOW, ORDER - 1, false);
  glow.raycastTarget = false;
  auto& look = button.AddComponent<ClipLook>();
  look.animator = &animator;
  look.clip = "Active";
  look.look = &glow.gameObject();
}

float SlotX(int slot) { return (slot - 3) * SLOT; }

// The power-up's name under its icon, so a player need not know the pictures.
void AddName(World& world, GameObject& button, const std::string& name, const char* label) {
  Text& text = widgets::MakeText(world, name + "Name", &button.transform(), {0, -0.205f}, {SLOT - 0.04f, 0.13f}, label,
                                 0.12f, ORDER + 1, Color::White());
  text.bold = true;
}

// The avatar offers itself as a target with "Pop" and withdraws with "UnPop"; a tap on it
// chooses the seat for whichever targeted power-up is selected.
void WireAvatar(World& world, ManagerOfGame& manager, int seat) {
  GameObject* panel = manager.playersDiceUI[seat];
  auto* controller = panel ? panel->GetComponent<PlayerController>() : nullptr;
  if (!controller || !controller->avatarObj || !controller->playerDice) return;
  GameObject& avatar = *controller->avatarObj;
  auto* animator = avatar.GetComponent<Animator>();
  if (!animator) return;
  animator->AddClip({"Idle", 1, true, "", 0, ""});
  animator->AddClip({"Offered", 1, true, "", 0, ""});
  animator->AddTrigger("Pop", "Offered");
  animator->AddTrigger("UnPop", "Idle");
  animator->SetDefaultClip("Idle");
  std::string n = std::to_string(seat);
  Vec3 at = avatar.transform().localPosition;
  Image& ring = widgets::MakeImage(world, "AvatarOffer_" + n, &panel->transform(), at.XY(), {1.02f, 1.02f},
                                   art::AVATAR_BORDER, GLOW, Graphic::UI_ORDER + 1, false);
  ring.raycastTarget = false;  // the tap goes to the avatar under it
  auto& look = avatar.AddComponent<ClipLook>();
  look.animator = animator;
  look.clip = "Offered";
  look.look = &ring.gameObject();
  DiceController* dice = controller->playerDice;
  if (auto* button = avatar.GetComponent<Button>()) {
    button->interactable = seat != 0;  // the local player never targets its own seat
    button->onClick.Add(
        [dice] {
          if (TapsHeldOnline(dice->app())) return;
          if (dice->playerMovement) FeedChoice(dice->app(), "target", dice->playerMovement->playerId);
          dice->TargetTapped();
        },
        dice->Watcher());
  }
}
}  // namespace

void BuildPowerupPanel(World& world, ManagerOfGame& manager) {
  GameObject& panel = world.CreateObject("PowerupPanel", nullptr, false);
  panel.transform().localPosition = {0, PANEL_Y, 0};
  panel.transform().size = PANEL_SIZE;
  auto& background = panel.AddComponent<Image>();
  background.sprite = art::POWERUP_PANEL;
  background.sortingOrder = ORDER - 2;
  manager.powerupObject = &panel;
  Transform* parent = &panel.transform();

  GameObject** buttons[5] = {&manager.powerSheild, &manager.powerMagnet, &manager.powerCatapult, &manager.powerSwap,
                             &manager.powerFreeze};
  for (int i = 0; i < 5; ++i) {
    std::string name = std::string("Power") + NAMES[i];
    // Hidden until the loadout shows it.
    Button& button =
        widgets::MakeButton(world, name, parent, {SlotX(i), ICON_Y}, ICON, "", art::POWERUP_ICONS[i], ORDER);
    GameObject& object = button.gameObject();
    object.SetActive(false);
    AddLooks(world, object, name);
    AddName(world, object, name, NAMES[i]);
    // The count on a gold badge in dark text, as the re-roll price reads.
    Image& badge = widgets::MakeImage(world, name + "CountBadge", &object.transform(), {0.2f, 0.08f},
                                      {0.24f, 0.18f}, art::BUTTON, COUNT_BADGE, ORDER + 1);
    badge.raycastTarget = false;
    manager.powerupCounts[i] = &widgets::MakeText(world, name + "Count", &badge.transform(), {0, 0}, {0.22f, 0.17f},
                                                  "1", 0.15f, ORDER + 2, TEXT_DARK);
    manager.powerupCounts[i]->bold = true;
    manager.allPowerups[i] = &object;
    *buttons[i] = &object;
  }
  ManagerOfGame* m = &manager;
  // Each tap goes into the match log before it acts, so that a watch of the log taps the same.
  using Pick = void (ManagerOfGame::*)(bool);
  const std::pair<const char*, Pick> picks[5] = {{"shield", &ManagerOfGame::SheildPowerup},
                                                 {"magnet", &ManagerOfGame::MangnetPowerup},
                                                 {"catapult", &ManagerOfGame::CatapultPowerup},
                                                 {"swap", &ManagerOfGame::SwapPowerup},
                                                 {"freeze", &ManagerOfGame::FreezePowerup}};
  for (int i = 0; i < 5; ++i) {
    const char* tap = picks[i].first;
    const Pick pick = picks[i].second;
    (*buttons[i])->GetComponent<Button>()->onClick.Add(
        [m, tap, pick] {
          if (TapsHeldOnline(m->app())) return;
          FeedChoice(m->app(), tap);
          (m->*pick)(false);
        },
        m->Watcher());
  }

  Button& reroll =
      widgets::MakeButton(world, "PowerReroll", parent, {SlotX(5), ICON_Y}, ICON, "", art::REROLL_POWER, ORDER);
  AddLooks(world, reroll.gameObject(), "PowerReroll");
  AddName(world, reroll.gameObject(), "PowerReroll", "Re-roll");
  reroll.onClick.Add(
      [m] {
        if (TapsHeldOnline(m->app())) return;
        FeedChoice(m->app(), "reroll");
        m->ReRollPowerup();
      },
      m->Watcher());
  manager.powerReroll = &reroll.gameObject();

  Button& cancel = widgets::MakeButton(world, "PowerCancel", parent, {SlotX(6), 0}, {0.62f, 0.34f}, "Cancel",
                                       art::BUTTON, ORDER);
  cancel.onClick.Add(
      [m] {
        FeedChoice(m->app(), "cancel");
        m->DeactivatePowerup();
      },
      m->Watcher());

  for (int seat = 0; seat < ManagerOfGame::MAX_PLAYERS; ++seat) WireAvatar(world, manager, seat);
}

}  // namespace coil
