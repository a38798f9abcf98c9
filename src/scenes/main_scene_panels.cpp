// The four player panels of "MainScene": avatar, name, dice with its countdown button, rank,
// the "left" and "connecting" covers and the re-roll window.
#include "platform/multiplayer_service.h"
#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "match/dice_controller.h"
#include "match/manager_of_game.h"
#include "match/player_controller.h"
#include "match/player_movement.h"
#include "match/re_roll_controller.h"
#include "scenes/art_ids.h"
#include "scenes/dice_tumble.h"
#include "scenes/main_scene.h"
#include "scenes/scene_widgets.h"
#include "scenes/seat_look.h"

namespace coil {

namespace {
// Seat 0 bottom left, then clockwise: top left, top right, bottom right.
constexpr Vec2 PANEL_CENTERS[4] = {{-1.35f, -3.55f}, {-1.35f, 3.55f}, {1.35f, 3.55f}, {1.35f, -3.55f}};
constexpr Vec2 PANEL_SIZE{2.5f, 1.7f};
constexpr Vec2 DICE_AT{0.6f, 0.04f};  // in the panel
constexpr Vec2 BAND_SIZE{0.94f, 0.94f};
constexpr Vec2 REROLL_SIZE{0.7f, 0.28f};
constexpr Vec2 LOCAL_REROLL_SIZE{0.95f, 0.28f};
constexpr std::size_t NAME_CHARACTERS = 12;
constexpr Color TEXT_DARK = Color::Hex(0x1d2a3a);
constexpr Color REROLL_LIT = Color::Hex(0x37d3e6, 0.6f);

using widgets::AddImage;

Text& AddText(World& world, const std::string& name, Transform& parent, Vec2 at, const std::string& value,
              float fontSize = 0.22f, float width = 1.4f) {
  GameObject& object = widgets::MakeObject(world, name, &parent, at, {width, fontSize * 1.4f});
  auto& text = object.AddComponent<Text>();
  text.text = value;
  text.fontSize = fontSize;
  return text;
}

// Every picture of `object` and below it stops drawing; the objects and their components stay.
void HidePictures(GameObject& object) {
  for (Graphic* picture : object.GetComponents<Graphic>()) picture->SetEnabled(false);
  for (Transform* child : object.transform().children()) HidePictures(child->gameObject());
}

struct DiceParts {
  DiceController* controller = nullptr;
  GameObject* dice = nullptr;
  GameObject* track = nullptr;
};

DiceParts BuildDice(World& world, Transform& panel, int seat, ManagerOfGame& manager) {
  std::string n = std::to_string(seat);
  // Behind the die, which leaves a band of it showing all round: the band is the countdown,
  // and the whole square takes the tap (the die's pictures let taps through).
  GameObject& track = widgets::MakeObject(world, "DiceTrack_" + n, &panel, DICE_AT, BAND_SIZE, false);
  AddImage(track, "", SeatLook::TRACK_COLOR).raycastTarget = false;
  GameObject& button = widgets::MakeObject(world, "DiceButton_" + n, &panel, DICE_AT, BAND_SIZE);
  auto& fill = AddImage(button, "", Color{1, 1, 1, 0});
  fill.fillMethod = Image::FillMethod::Radial;
  fill.fillAmount = 1;
  auto& tap = button.AddComponent<Button>();
  tap.disabledColor = Color::White();  // the band keeps its colour while the die cannot be tapped

  GameObject& dice = widgets::MakeObject(world, "Dice_" + n, &panel, DICE_AT, {0.7f, 0.7f});
  auto& animator = dice.AddComponent<Animator>();
  animator.AddClip({"Idle", 1, true, "", 0, ""});
  animator.AddClip({"Roll", DICE_CLIP_SECONDS, false, "DiceResult", 0, ""});
  animator.AddTrigger("Dice", "Roll");
  animator.SetDefaultClip("Idle");
  auto& face = AddImage(dice, art::DICE_FACES[5]);
  face.raycastTarget = false;
  auto& controller = dice.AddComponent<DiceController>();
  controller.diceImage = &face;
  GameObject& rolling = widgets::MakeObject(world, "DiceRolling_" + n, &dice.transform(), {}, {0.7f, 0.7f}, false);
  auto& rollingArt = rolling.AddComponent<SpriteRenderer>();
  rollingArt.sprite = art::DICE_ROLLING;
  rollingArt.sortingOrder = Graphic::UI_ORDER;
  auto& tumble = dice.AddComponent<DiceTumble>();  // after the animator, so it sees the clip's end in the same frame
  tumble.animator = &animator;
  tumble.face = &face;
  tumble.rolling = &rollingArt;
  tap.onClick.Add([&controller] { if (!TapsHeldOnline(controller.app())) controller.RollDiceButton(); }, controller.Watcher());
  controller.diceButton = &button;

  controller.targetImg = &widgets::MakeObject(world, "Target_" + n, &panel, {-0.6f, 0.1f}, {0.95f, 0.95f}, false);
  AddImage(*controller.targetImg, art::TARGET);
  controller.leftPanel = &widgets::MakeObject(world, "Left_" + n, &panel, {}, PANEL_SIZE, false);
  AddImage(*controller.leftPanel, art::PANEL_LEFT, Color{0.2f, 0.2f, 0.2f, 0.6f});
  // Over the finished cover, where the die was.
  controller.rankText = &AddText(world, "Rank_" + n, panel, DICE_AT, "", 0.42f);
  controller.rankText->bold = true;
  controller.rankText->color = SeatLook::BAND_COLOR;
  controller.rankText->sortingOrder = Graphic::UI_ORDER + 2;
  controller.connectingPanel = &widgets::MakeObject(world, "Connecting_" + n, &panel, {}, PANEL_SIZE, false);
  AddImage(*controller.connectingPanel, art::PANEL_LEFT, Color{0.1f, 0.1f, 0.3f, 0.6f});
  AddText(world, "ConnectingText_" + n, controller.connectingPanel->transform(), {}, "Connecting...");
  controller.playerMovement = manager.dicePlayers[seat];
  if (manager.dicePlayers[seat]) manager.dicePlayers[seat]->diceController = &controller;
  return {&controller, &dice, &track};
}

// The re-roll badge: "Re-roll", the gem and the price on the local seat. The other seats keep
// the controller, whose window the match runs there too, but show no badge: only this phone's
// player buys re-rolls here.
void BuildReroll(World& world, Transform& panel, int seat, ManagerOfGame& manager, DiceController& dice) {
  std::string n = std::to_string(seat);
  const bool local = seat == 0;
  const Vec2 size = local ? LOCAL_REROLL_SIZE : REROLL_SIZE;
  // The local badge sits right of "Your turn".
  GameObject& object = widgets::MakeObject(world, "Reroll_" + n, &panel, {0.6f, 0.67f}, size);
  AddImage(object, art::BUTTON);
  auto& button = object.AddComponent<Button>();
  auto& controller = object.AddComponent<ReRollController>();
  controller.gameManager = &manager;
  controller.playerController = manager.dicePlayers[seat];
  controller.diceController = &dice;
  controller.rollButton = &button;
  button.onClick.Add([&controller] { if (!TapsHeldOnline(controller.app())) controller.ReRollDice(); }, controller.Watcher());
  // The cover greys the badge while no window is open; price and gem stay above it.
  controller.backgroundImg = &widgets::MakeObject(world, "RerollCover_" + n, &object.transform(), {}, size);
  AddImage(*controller.backgroundImg, art::BUTTON, Color{0.55f, 0.55f, 0.6f, 0.75f});
  GameObject& timer = widgets::MakeObject(world, "RerollTimer_" + n, &object.transform(), {}, size);
  controller.timerImage = &AddImage(timer, art::BUTTON, REROLL_LIT);
  controller.timerImage->fillMethod = Image::FillMethod::Horizontal;
  const float gemX = local ? 0.17f : -0.13f;
  GameObject& gem = widgets::MakeObject(world, "RerollGem_" + n, &object.transform(), {gemX, 0}, {0.22f, 0.22f});
  Image& gemIcon = AddImage(gem, art::GEM_ICON);
  gemIcon.preserveAspect = true;
  gemIcon.raycastTarget = false;
  controller.gemsCount = &AddText(world, "RerollGems_" + n, object.transform(), {gemX + 0.25f, 0}, "2", 0.2f, 0.3f);
  controller.gemsCount->bold = true;
  controller.gemsCount->color = TEXT_DARK;
  if (local) {
    Text& label = AddText(world, "RerollLabel_" + n, object.transform(), {-0.21f, 0}, "Re-roll", 0.16f, 0.48f);
    label.bold = true;
    label.color = TEXT_DARK;
  } else {
    HidePictures(object);
  }
  dice.rollController = &controller;
  manager.playersRerolls[seat].reroll = &button;
  manager.playersRerolls[seat].gemsAmount = controller.gemsCount;
  manager.playersRerolls[seat].gemsIcon = &gemIcon;
}

// The frame over the panel and the "Your turn" badge of the local seat.
void BuildTurnCue(World& world, Transform& panel, int seat, ManagerOfGame& manager, const DiceParts& parts) {
  DiceController& dice = *parts.controller;
  std::string n = std::to_string(seat);
  auto& look = panel.gameObject().AddComponent<SeatLook>();
  look.manager = &manager;
  look.dice = &dice;
  look.seat = seat;
  GameObject& frame = widgets::MakeObject(world, "TurnFrame_" + n, &panel, {}, PANEL_SIZE, false);
  Image& frameArt = AddImage(frame, art::TURN_FRAME);
  frameArt.raycastTarget = false;
  frameArt.sortingOrder = Graphic::UI_ORDER + 1;
  look.turnFrame = &frame;
  look.die = &parts.dice->transform();
  look.track = parts.track;
  look.band = dice.diceButton->GetComponent<Image>();
  look.face = dice.diceImage;
  look.reroll = &dice.rollController->gameObject();
  if (seat != 0) return;
  GameObject& badge = widgets::MakeObject(world, "YourTurn", &panel, {-0.6f, 0.69f}, {1.15f, 0.28f}, false);
  Image& pill = AddImage(badge, art::BUTTON, SeatLook::BAND_COLOR);
  pill.raycastTarget = false;
  pill.sortingOrder = Graphic::UI_ORDER + 2;
  Text& label = AddText(world, "YourTurnText", badge.transform(), {}, "Your turn", 0.19f, 1.05f);
  label.bold = true;
  label.color = TEXT_DARK;
  label.sortingOrder = Graphic::UI_ORDER + 3;
  look.yourTurn = &badge;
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
    // Inside the panel's rim; a long name is cut rather than shrunk past reading.
    ui.playerName = &AddText(world, "Name_" + n, t, {-0.6f, -0.6f}, "", 0.22f, 1.1f);
    ui.playerName->maxCharacters = NAME_CHARACTERS;

    DiceParts dice = BuildDice(world, t, seat, manager);
    BuildReroll(world, t, seat, manager, *dice.controller);
    BuildTurnCue(world, t, seat, manager, dice);
    controller.playerDice = dice.controller;
    manager.playersDiceUI[seat] = &panel;
  }
}

}  // namespace coil
