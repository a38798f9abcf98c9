// The play popup, the private-room popup and the power-up step before a search.
#include <array>
#include <functional>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "frontend/menu_manager.h"
#include "online/launcher.h"
#include "online/private.h"
#include "powerups/board_mode.h"
#include "scenes/art_ids.h"
#include "scenes/input_field_view.h"
#include "scenes/main_menu.h"
#include "scenes/main_menu_look.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {

using namespace widgets;
using menu_look::ROW;
using menu_look::TEXT_DARK;

// The content of the popups built here is drawn at 1502, two above the default card order. A popup
// made with another `order` needs its own value, or its content may end up behind its card.
constexpr int ORDER = MENU_POPUP_ORDER + 2;
constexpr Vec2 POPUP_SIZE{4.9f, 8.4f};

// Binds a button to an action on the menu. The handler keeps its own copy of `action` and a
// pointer to the menu, since both parameters are gone by the time of a tap.
void OnTap(Button& button, MenuManager& menu, std::function<void(MenuManager&)> action) {
  MenuManager* target = &menu;
  button.onClick.Add([target, action] { action(*target); }, menu.Watcher());
}

// Puts dark text on a row's middle line; x is measured from the row's centre, so a row of 4.4 runs
// from -2.2 to 2.2.
Text& Label(World& world, const std::string& name, Transform* row, float x, float width, const std::string& text) {
  return MakeText(world, name, row, {x, 0}, {width, 0.45f}, text, 0.32f, ORDER, TEXT_DARK);
}

// Carries the widgets out of BuildChoiceRows, so that the play popup and the private popup can
// store the same parts in different fields of the menu.
struct ChoiceRows {
  // Indexed by the number of players minus two: counts[0] is the button for two players, counts[2]
  // the one for four.
  std::array<Button*, 3> counts{};
  // Indexed by the value of Boards, the same number that the tap passes to the menu.
  std::array<Button*, 4> boards{};
  Text* bet = nullptr;
  Text* prize = nullptr;
  Button* start = nullptr;
  GameObject* playersRow = nullptr;
  LayoutGroup* layout = nullptr;
};

// The rows of a choice of players, board and bet, and Start; `prefix` names the private copy.
ChoiceRows BuildChoiceRows(MenuScene& scene, Transform* parent, const std::string& prefix, bool isPrivate) {
  World& world = scene.world;
  MenuManager& menu = scene.menu;
  ChoiceRows rows;
  // Rows are all created at {0, 0} and get their places from the layout group. Six rows of 0.8
  // with five gaps of 0.22 take 5.9 of the card's height of 8.4; check this sum before adding a
  // row.
  GameObject& column = MakeObject(world, prefix + "PlayPopupLayout", parent, {0, -0.55f}, ROW);
  rows.layout = &column.AddComponent<LayoutGroup>();
  rows.layout->spacing = 0.22f;
  // The prefix keeps the names of the two copies apart, "PlayersRow" and "PrivatePlayersRow",
  // which matters because parts of the menu are looked up by name.
  auto row = [&](const std::string& name) { return &MakeObject(world, prefix + name, &column.transform(), {0, 0}, ROW).transform(); };

  Transform* players = row("PlayersRow");
  rows.playersRow = &players->gameObject();
  Label(world, prefix + "PlayersLabel", players, -1.5f, 1.4f, "Players");
  // The buttons for 2, 3 and 4 players stand at x = -0.45, 0.55 and 1.55, to the right of the
  // label.
  for (int count = 2; count <= 4; ++count) {
    Button& button = MakeButton(world, prefix + "PlayersCount" + std::to_string(count) + "Button", players,
                                {-0.45f + (count - 2) * 1.0f, 0}, {0.85f, 0.7f}, std::to_string(count),
                                art::CHOICE_BUTTON, ORDER);
    // `count` and `isPrivate` are captured by value because the loop variable is gone when the tap
    // comes. The flag then decides which of the menu's two sets of choices changes.
    OnTap(button, menu, [count, isPrivate](MenuManager& m) {
      isPrivate ? m.PrivatePlayersCount_Btn(count) : m.PlayersCount_Btn(count);
    });
    rows.counts[static_cast<std::size_t>(count - 2)] = &button;
  }
  // Elements of a braced list are evaluated left to right, so the top row is created before the
  // bottom one.
  Transform* boardRows[2] = {row("BoardRowTop"), row("BoardRowBottom")};
  // b / 2 picks the row and b % 2 the side: board 1 is on the top right, board 2 on the bottom
  // left.
  for (int b = 0; b < 4; ++b) {
    std::string name = BoardName(static_cast<Boards>(b));
    Button& button = MakeButton(world, prefix + "Board" + name + "Button", boardRows[b / 2],
                                {b % 2 == 0 ? -1.1f : 1.1f, 0}, {2.1f, 0.75f}, name, art::CHOICE_BUTTON, ORDER);
    OnTap(button, menu, [b, isPrivate](MenuManager& m) {
      isPrivate ? m.SelectedPrivateBoardMode(b) : m.SelectedBoardMode(b);
    });
    rows.boards[static_cast<std::size_t>(b)] = &button;
  }
  Transform* bet = row("BetRow");
  Label(world, prefix + "BetLabel", bet, -1.5f, 1.4f, "Bet");
  // The buttons for less and more only call the menu; no limit or step of the bet is kept here.
  // The menu writes the new amount through the text returned in rows.bet.
  OnTap(MakeButton(world, prefix + "SubBetButton", bet, {-0.45f, 0}, {0.7f, 0.7f}, "-", art::CHOICE_BUTTON, ORDER),
        menu, [isPrivate](MenuManager& m) { isPrivate ? m.PrivateSubBetCoin() : m.SubBetCoin(); });
  MakeImage(world, prefix + "BetCoinIcon", bet, {0.05f, 0}, {0.34f, 0.34f}, art::COIN_ICON, Color::White(), ORDER);
  rows.bet = &MakeText(world, prefix + "CurrentBetText", bet, {0.75f, 0}, {0.8f, 0.45f}, "0", 0.34f, ORDER, TEXT_DARK);
  rows.bet->bold = true;
  OnTap(MakeButton(world, prefix + "AddBetButton", bet, {1.55f, 0}, {0.7f, 0.7f}, "+", art::CHOICE_BUTTON, ORDER),
        menu, [isPrivate](MenuManager& m) { isPrivate ? m.PrivateAddBetCoin() : m.AddBetCoin(); });
  Transform* prize = row("PrizeRow");
  Label(world, prefix + "FirstPrizeLabel", prize, -1.1f, 2.2f, "First Prize");
  MakeImage(world, prefix + "PrizeCoinIcon", prize, {0.55f, 0}, {0.34f, 0.34f}, art::COIN_ICON, Color::White(), ORDER);
  rows.prize = &MakeText(world, prefix + "FirstPrizeText", prize, {1.25f, 0}, {1.0f, 0.45f}, "0", 0.34f, ORDER,
                         TEXT_DARK);
  rows.prize->bold = true;
  Transform* start = row("StartRow");
  rows.start = &MakeButton(world, prefix + "StartButton", start, {0, 0}, {2.4f, 0.8f}, "Start", art::MENU_BUTTON, ORDER);
  // Both copies, and the power-up step too, call the same StartGame with no argument, so the
  // button does not tell the menu which popup it was tapped in.
  OnTap(*rows.start, menu, [](MenuManager& m) { m.StartGame(); });
  // Must come after the last row is added, since the rows lie on top of one another until the
  // layout places them.
  rows.layout->Rebuild();
  return rows;
}

}  // namespace

void BuildPlayPopup(MenuScene& scene) {
  MenuManager& menu = scene.menu;
  Transform& card = MakeMenuPopup(scene, "PopPlay", "", POPUP_SIZE, &menu.popPlay);
  // MakeMenuPopup returns just the card, so the title is found by its name, the popup's name
  // followed by "Title". The result is used at once without a null check: renaming "PopPlay" means
  // changing this string as well.
  menu.titleText = card.gameObject().world().FindObject("PopPlayTitle", true)->GetComponent<Text>();
  ChoiceRows rows = BuildChoiceRows(scene, &card, "", false);
  menu.offlinePlayerCounts = rows.counts;
  menu.boardModes = rows.boards;
  menu.currentBet_Txt = rows.bet;
  menu.firstPrizeBet_Txt = rows.prize;
  menu.startButton = rows.start;
  menu.playPopupPlayers = rows.playersRow;
  menu.playPopupLayout = rows.layout;
}

// Has to run before BuildPrivatePopup, which looks this popup up by name.
void BuildPowerupPopup(MenuScene& scene) {
  GameObject* popup = nullptr;
  Transform& card = MakeMenuPopup(scene, "PowerupPopup", "Power-ups", {4.9f, 4.2f}, &popup);
  // Left in the scene for later parts to fill; Start sits low on the card, at -1.3 of a half
  // height of 2.1, so the space above it is free.
  scene.powerupCard = &card;
  Button& start = MakeButton(scene.world, "PowerupStartButton", &card, {0, -1.3f}, {2.4f, 0.8f}, "Start",
                             art::MENU_BUTTON, ORDER);
  OnTap(start, scene.menu, [](MenuManager& m) { m.StartGame(); });
}

// The popup has two controllers: the tabs and the join and create steps go to the Private
// component on the popup itself, while the rows of players, board and bet go to the menu.
void BuildPrivatePopup(MenuScene& scene) {
  World& world = scene.world;
  MenuManager& menu = scene.menu;
  GameObject* popup = nullptr;
  Transform& card = MakeMenuPopup(scene, "PrivatePopup", "Private Room", POPUP_SIZE, &popup);
  Private& panel = popup->AddComponent<Private>();
  menu.privatePanel = &panel;
  panel.privatePopup = popup;
  // Found by name, so the power-up popup must exist by now.
  panel.powerupPopup = world.FindObject("PowerupPopup", true);
  Private* controller = &panel;
  // Ties a button to a method of Private that takes no arguments and returns the button's address,
  // so that making, binding and storing it fit in one statement.
  auto bind = [controller](Button& button, void (Private::*action)()) {
    button.onClick.Add([controller, action] { (controller->*action)(); }, controller->Watcher());
    return &button;
  };

  constexpr float TABS_Y = 2.75f;
  panel.joinRoomButton = bind(MakeButton(world, "JoinTabButton", &card, {-1.1f, TABS_Y}, {2.1f, 0.7f}, "Join",
                                         art::CHOICE_BUTTON, ORDER),
                              &Private::OnJoinRoomButtonPress);
  panel.createRoomButton = bind(MakeButton(world, "CreateTabButton", &card, {1.1f, TABS_Y}, {2.1f, 0.7f}, "Create",
                                           art::CHOICE_BUTTON, ORDER),
                                &Private::OnCreateRoomButtonPress);

  // Join: the code, Next, and what stops a join.
  GameObject& join = MakeObject(world, "JoinRoomPanel", &card, {0, 0}, POPUP_SIZE);
  // The join, create and setup panels fill the same area of the card. Join is the one that starts
  // visible, and showing another means hiding the current one.
  panel.joinRoomPanel = &join;
  MakeText(world, "JoinRoomHint", &join.transform(), {0, 1.6f}, {4.2f, 0.45f}, "Enter the room code", 0.32f, ORDER,
           TEXT_DARK);
  Image& box = MakeImage(world, "RoomCodeInput", &join.transform(), {0, 0.8f}, {2.6f, 0.8f}, art::CHOICE_BUTTON,
                         Color::White(), ORDER);
  InputField& code = box.gameObject().AddComponent<InputField>();
  // Kept as typed: the Next step refuses what is not a room code ("-1437", "14a7"), rather
  // than the box quietly turning it into another room's.
  code.characterLimit = 6;
  panel.joinRoomName = &code;
  // The field holds the typed code and the view links it to the label that displays it. All three
  // belong to the box, with the label one order above it.
  InputFieldView& view = box.gameObject().AddComponent<InputFieldView>();
  view.field = &code;
  view.placeholder = "0000";
  view.label = &MakeText(world, "RoomCodeText", &box.transform(), {0, 0}, {2.4f, 0.6f}, "", 0.45f, ORDER + 1, TEXT_DARK);
  view.label->bold = true;
  panel.joinNextButton = bind(MakeButton(world, "JoinNextButton", &join.transform(), {-1.15f, -0.3f}, {2.1f, 0.8f},
                                         "Next", art::MENU_BUTTON, ORDER),
                              &Private::OnJoinNextButtonPress);
  panel.watchButton = bind(MakeButton(world, "WatchButton", &join.transform(), {1.15f, -0.3f}, {2.1f, 0.8f}, "Watch",
                                      art::MENU_BUTTON, ORDER),
                           &Private::OnWatchButtonPress);
  panel.joinRoomError = &MakeText(world, "JoinRoomErrorText", &join.transform(), {0, -1.35f}, {4.4f, 0.8f}, "", 0.26f,
                                  ORDER, menu_look::ERROR_RED);
  panel.shopButton = &MakeButton(world, "PrivateShopButton", &join.transform(), {0, -2.3f}, {2.0f, 0.7f}, "Shop",
                                 art::BUTTON, ORDER)
                          .gameObject();
  // The launcher gets the same text as the panel, so errors from either appear in one place and
  // the later one replaces the earlier.
  scene.launcher.joinRoomError = panel.joinRoomError;

  // Create: Next leads to the choice of board, players and bet.
  GameObject& create = MakeObject(world, "CreateRoomPanel", &card, {0, 0}, POPUP_SIZE, false);
  panel.createRoomPanel = &create;
  MakeText(world, "CreateRoomHint", &create.transform(), {0, 1.6f}, {4.4f, 0.45f}, "Make a room, then invite friends",
           0.3f, ORDER, TEXT_DARK);
  GameObject& setup = MakeObject(world, "PrivateSetup", &card, {0, 0}, POPUP_SIZE, false);
  // Not made through `bind`, because this tap also swaps two panels that are local to this
  // function.
  Button& next = MakeButton(world, "CreateNextButton", &create.transform(), {0, 0.6f}, {2.4f, 0.8f}, "Next",
                            art::MENU_BUTTON, ORDER);
  panel.createNextButton = &next;
  // The handler outlives these locals, so it copies the addresses of the two objects instead of
  // referring to the variables.
  GameObject* createPanel = &create;
  GameObject* setupPanel = &setup;
  next.onClick.Add(
      [controller, createPanel, setupPanel] {
        // The controller is called first, and the swap follows whatever that call did: the create
        // step is hidden and the setup shown on every tap.
        controller->OnCreateNextButtonPress();
        createPanel->SetActive(false);
        setupPanel->SetActive(true);
      },
      panel.Watcher());
  panel.setupPanel = setupPanel;
  // The prefix gives names such as "PrivateStartButton", and `true` sends the taps to the private
  // methods of the menu. The players row and the layout in the result are kept for the play popup
  // only.
  ChoiceRows rows = BuildChoiceRows(scene, &setup.transform(), "Private", true);
  menu.privateOfflinePlayerCounts = rows.counts;
  menu.privateBoardModes = rows.boards;
  menu.privateCurrentBet_Txt = rows.bet;
  menu.privateFirstPrizeBet_Txt = rows.prize;
  menu.privateStartButton = rows.start;
}

}  // namespace coil
