// The four player panels of "MainScene": avatar, name, dice with its countdown button, rank,
// the "left" and "connecting" covers and the re-roll window.
#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "powerups/re_roll_controller.h"
#include "scenes/art_ids.h"
#include "scenes/main_scene.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {
// Seat 0 bottom left, then clockwise: top left, top right, bottom right.
constexpr Vec2 PANEL_CENTERS[4] = {{-1.35f, -3.55f}, {-1.35f, 3.55f}, {1.35f, 3.55f}, {1.35f, -3.55f}};
constexpr Vec2 PANEL_SIZE{2.5f, 1.7f};

using widgets::AddImage;

Text& AddText(World& world, const std::string& name, Transform& parent, Vec2 at, const std::string& value,
              float fontSize = 0.22f) {
  GameObject& object = widgets::MakeObject(world, name, &parent, at, {1.4f, fontSize * 1.4f});
  auto& text = object.AddComponent<Text>();
  text.text = value;
  text.fontSize = fontSize;
  return text;
}

void BuildDice(World& world, Transform& panel, int seat, ManagerOfGame& manager, DiceController*& diceOut) {
  std::string n = std::to_string(seat);
  GameObject& dice = widgets::MakeObject(world, "Dice_" + n, &panel, {0.7f, 0.1f}, {0.7f, 0.7f});
  auto& animator = dice.AddComponent<Animator>();
  animator.AddClip({"Idle", 1, true, "", 0, ""});
  animator.AddClip({"Roll", DICE_CLIP_SECONDS, false, "DiceResult", 0, ""});
  animator.AddTrigger("Dice", "Roll");
  animator.SetDefaultClip("Idle");
  auto& face = AddImage(dice, art::DICE_FACES[5]);
  auto& controller = dice.AddComponent<DiceController>();
  controller.diceImage = &face;

  // Drawn over the dice so it takes the tap; its fill shows the countdown.
  GameObject& button = widgets::MakeObject(world, "DiceButton_" + n, &panel, {0.7f, 0.1f}, {0.8f, 0.8f});
  auto& fill = AddImage(button, art::DICE_BUTTON, Color{1, 1, 1, 0.35f});
  fill.fillMethod = Image::FillMethod::Radial;
  fill.fillAmount = 1;
  auto& tap = button.AddComponent<Button>();
  tap.onClick.Add([&controller] { controller.RollDiceButton(); }, controller.Watcher());
  controller.diceButton = &button;

  controller.rankText = &AddText(world, "Rank_" + n, panel, {0.7f, -0.55f}, "");
  controller.targetImg = &widgets::MakeObject(world, "Target_" + n, &panel, {-0.6f, 0.1f}, {0.95f, 0.95f}, false);
  AddImage(*controller.targetImg, art::TARGET);
  controller.leftPanel = &widgets::MakeObject(world, "Left_" + n, &panel, {}, PANEL_SIZE, false);
  AddImage(*controller.leftPanel, art::PANEL_LEFT, Color{0.2f, 0.2f, 0.2f, 0.6f});
  controller.connectingPanel = &widgets::MakeObject(world, "Connecting_" + n, &panel, {}, PANEL_SIZE, false);
  AddImage(*controller.connectingPanel, art::PANEL_LEFT, Color{0.1f, 0.1f, 0.3f, 0.6f});
  AddText(world, "ConnectingText_" + n, controller.connectingPanel->transform(), {}, "Connecting...");
  controller.playerMovement = manager.dicePlayers[seat];
  if (manager.dicePlayers[seat]) manager.dicePlayers[seat]->diceController = &controller;
  diceOut = &controller;
}

void BuildReroll(World& world, Transform& panel, int seat, ManagerOfGame& manager, DiceController& dice) {
  std::string n = std::to_string(seat);
  GameObject& object = widgets::MakeObject(world, "Reroll_" + n, &panel, {0.7f, 0.62f}, {0.7f, 0.3f});
  AddImage(object, art::BUTTON);
  auto& button = object.AddComponent<Button>();
  auto& controller = object.AddComponent<ReRollController>();
  controller.gameManager = &manager;
  controller.playerController = manager.dicePlayers[seat];
  controller.diceController = &dice;
  controller.rollButton = &button;
  button.onClick.Add([&controller] { controller.ReRollDice(); }, controller.Watcher());
  GameObject& timer = widgets::MakeObject(world, "RerollTimer_" + n, &object.transform(), {}, {0.7f, 0.3f});
  controller.timerImage = &AddImage(timer, art::BUTTON, Color{1, 1, 1, 0.4f});
  controller.timerImage->fillMethod = Image::FillMethod::Radial;
  controller.gemsCount = &AddText(world, "RerollGems_" + n, object.transform(), {0.1f, 0}, "2", 0.18f);
  controller.backgroundImg = &widgets::MakeObject(world, "RerollCover_" + n, &object.transform(), {}, {0.7f, 0.3f});
  AddImage(*controller.backgroundImg, art::PANEL_LEFT, Color{0.2f, 0.2f, 0.2f, 0.6f});
  dice.rollController = &controller;
  manager.playersRerolls[seat].reroll = &button;
  manager.playersRerolls[seat].gemsAmount = controller.gemsCount;
}
}  // namespace

void BuildPanels(World& world, ManagerOfGame& manager) {
  for (int seat = 0; seat < ManagerOfGame::MAX_PLAYERS; ++seat) {
    std::string n = std::to_string(seat);
    // Panels of absent players stay hidden; the board set-up shows the others.
    GameObject& panel = world.CreateObject("Panel_" + n, nullptr, false);
    panel.transform().localPosition = {PANEL_CENTERS[seat].x, PANEL_CENTERS[seat].y, 0};
    panel.transform().size = PANEL_SIZE;
    AddImage(panel, art::PANEL);
    auto& controller = panel.AddComponent<PlayerController>();
    Transform& t = panel.transform();

    PlayerUI& ui = manager.playersRerolls[seat].ui;
    GameObject& border = widgets::MakeObject(world, "Border_" + n, &t, {-0.6f, 0.1f}, {0.9f, 0.9f});
    ui.border = &AddImage(border, art::AVATAR_BORDER, manager.playerColors[seat]);
    GameObject& avatar = widgets::MakeObject(world, "Avatar_" + n, &t, {-0.6f, 0.1f}, {0.75f, 0.75f});
    ui.avatar = &AddImage(avatar, art::AVATARS[0]);
    ui.avatarBg = &avatar.AddComponent<Button>();
    ui.avatarBg->interactable = false;
    // Avatars take taps only as power-up targets; untappable they still show at full colour.
    ui.avatarBg->disabledColor = Color::White();
    avatar.AddComponent<Animator>();
    controller.avatarObj = &avatar;
    ui.playerName = &AddText(world, "Name_" + n, t, {-0.6f, -0.6f}, "");

    DiceController* dice = nullptr;
    BuildDice(world, t, seat, manager, dice);
    BuildReroll(world, t, seat, manager, *dice);
    controller.playerDice = dice;
    manager.playersDiceUI[seat] = &panel;
  }
}

}  // namespace coil
