/*
 * Builds the in-match interface as a tree of objects under one canvas and stores pointers to the
 * changeable parts in a UIManager. BuildResultsUi creates that manager first, because each builder
 * after it writes into its fields and binds its buttons to its methods. Pop-ups and the results
 * screen are built once and start inactive, so showing one means activating its root object.
 * Stacking comes from the drawing orders, not from the order of the builder calls.
 */
#include "scenes/results_ui.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "match/ui_manager.h"
#include "scenes/art_ids.h"
#include "scenes/results_entrance.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {

using namespace widgets;

// Drawing orders: above the board and panels; pop-ups above the bar; results above all.
constexpr int BAR_ORDER = 1100;
// Contents of a pop-up use this plus 1 and button labels plus 2, so the gaps between these bases
// must stay wider than that.
constexpr int POPUP_ORDER = 1500;
constexpr int RESULTS_ORDER = 2000;

constexpr Vec2 CARD_AT{0, 0.6f};
constexpr Vec2 CARD_SIZE{4.9f, 6.45f};  // the card art's proportions
// Four rows of this height with the layout's 0.1 spacing take 4 * 0.85 + 3 * 0.1 = 3.7 of the
// card's 6.45 height.
constexpr Vec2 ROW_SIZE{4.6f, 0.85f};
constexpr Color PANEL_COLOR = Color::Hex(0xf4efe2);
constexpr Color TEXT_DARK = Color::Hex(0x1d2a3a);
// One colour per player index. If MAX_PLAYERS grows, add entries here, since the compiler accepts
// a shorter list without complaint.
constexpr Color DEFAULT_COLORS[UIManager::MAX_PLAYERS] = {Color::Hex(0xe04646), Color::Hex(0x3fae4a),
                                                          Color::Hex(0x3d7be0), Color::Hex(0xf0c419)};

template <class Handler>
void OnTap(Button& button, UIManager& ui, Handler handler) {
  // The listener keeps a reference to the manager and a pointer to one of its methods, so it must
  // not run once the manager is gone. The manager's Watcher is passed along with it.
  button.onClick.Add([&ui, handler] { (ui.*handler)(); }, ui.Watcher());
}

void BuildBar(World& world, Transform* canvas, UIManager& ui) {
  // In the strip between the top panels and the board.
  constexpr float Y = 2.5f;
  constexpr Vec2 ICON{0.36f, 0.36f};
  constexpr Vec2 BUTTON{0.44f, 0.44f};
  MakeImage(world, "CoinsIcon", canvas, {-2.45f, Y}, ICON, art::COIN_ICON, Color::White(), BAR_ORDER);
  ui.totalCoins_txt = &MakeText(world, "CoinsText", canvas, {-1.75f, Y}, {1.0f, 0.36f}, "0", 0.3f, BAR_ORDER);
  MakeImage(world, "GemsIcon", canvas, {-1.05f, Y}, ICON, art::GEM_ICON, Color::White(), BAR_ORDER);
  ui.totalGems_txt = &MakeText(world, "GemsText", canvas, {-0.45f, Y}, {0.8f, 0.36f}, "0", 0.3f, BAR_ORDER);
  OnTap(MakeButton(world, "SettingsButton", canvas, {1.85f, Y}, BUTTON, "", art::SETTINGS_ICON, BAR_ORDER), ui,
        &UIManager::Settings_Button);
  OnTap(MakeButton(world, "LeaveButton", canvas, {2.4f, Y}, BUTTON, "", art::LEAVE_ICON, BAR_ORDER), ui,
        &UIManager::AskLeave);
  // The banner is kept as a GameObject, not as a Text, because it is switched on and off whole. It
  // spans x 0 to 1.4, between the gem total, which ends at -0.05, and the settings button, which
  // begins at 1.63.
  GameObject& watching = MakeText(world, "WatchingText", canvas, {0.7f, Y}, {1.4f, 0.36f}, "Watching", 0.3f, BAR_ORDER)
                             .gameObject();
  watching.SetActive(false);
  ui.watchingBanner = &watching;
}

void BuildSettingsPopup(World& world, Transform* canvas, UIManager& ui) {
  // Created inactive, and everything below hangs from this root, so one SetActive shows or hides
  // the blocker, panel and buttons together.
  GameObject& popup = world.CreateObject("SettingsPopup", canvas, false);
  Transform* root = &popup.transform();
  ui.setting_Pop = &popup;
  // The blocker and the panel share POPUP_ORDER, so the number alone does not put the panel in
  // front. Keep the blocker first when adding parts here.
  MakeBlocker(world, "SettingsBlocker", root, POPUP_ORDER);
  Transform* panel =
      &MakeImage(world, "SettingsPanel", root, {0, 0}, {4.2f, 3.6f}, art::POPUP, PANEL_COLOR, POPUP_ORDER).transform();
  MakeText(world, "SettingsTitle", panel, {0, 1.3f}, {3.6f, 0.5f}, "Settings", 0.45f, POPUP_ORDER + 1, TEXT_DARK)
      .bold = true;
  MakeText(world, "MusicLabel", panel, {-0.9f, 0.45f}, {1.8f, 0.4f}, "Sound", 0.34f, POPUP_ORDER + 1, TEXT_DARK);
  Button& music = MakeButton(world, "MusicToggle", panel, {1.0f, 0.45f}, {1.0f, 0.5f}, "", art::TOGGLE_ON,
                             POPUP_ORDER + 1);
  // MakeButton puts the Image and the Button on the same object, so this is the toggle's own
  // picture. The manager holds it next to the toggleOn and toggleOff sprite names.
  ui.soundToggle = music.GetComponent<Image>();
  OnTap(music, ui, &UIManager::Sound_Btn);
  MakeText(world, "VibrateLabel", panel, {-0.9f, -0.35f}, {1.8f, 0.4f}, "Vibration", 0.34f, POPUP_ORDER + 1,
           TEXT_DARK);
  Button& vibrate = MakeButton(world, "VibrateToggle", panel, {1.0f, -0.35f}, {1.0f, 0.5f}, "", art::TOGGLE_ON,
                               POPUP_ORDER + 1);
  ui.vibrateToggle = vibrate.GetComponent<Image>();
  OnTap(vibrate, ui, &UIManager::Vibrate_btn);
  OnTap(MakeButton(world, "CloseSettingsButton", panel, {0, -1.25f}, {1.8f, 0.6f}, "Close", art::BUTTON,
                   POPUP_ORDER + 1),
        ui, &UIManager::CloseSettings);
}

void BuildLeavePopup(World& world, Transform* canvas, UIManager& ui) {
  GameObject& popup = world.CreateObject("LeavePopup", canvas, false);
  Transform* root = &popup.transform();
  // The manager gets the root, not the panel, so that the blocker goes away with the question.
  ui.askLeavePanel = &popup;
  MakeBlocker(world, "LeaveBlocker", root, POPUP_ORDER);
  Transform* panel =
      &MakeImage(world, "LeavePanel", root, {0, 0}, {4.2f, 3.0f}, art::POPUP, PANEL_COLOR, POPUP_ORDER).transform();
  MakeText(world, "LeaveTitle", panel, {0, 1.05f}, {3.6f, 0.5f}, "Leave", 0.45f, POPUP_ORDER + 1, TEXT_DARK).bold =
      true;
  // Kept in the manager so the wording can change; the text given here is only the starting one.
  ui.leaveQuestion = &MakeText(world, "LeaveQuestion", panel, {0, 0.2f}, {3.8f, 0.9f}, "Leave the match?", 0.3f,
                               POPUP_ORDER + 1, TEXT_DARK);
  OnTap(MakeButton(world, "LeaveYesButton", panel, {-1.0f, -0.75f}, {1.7f, 0.6f}, "Leave", art::BUTTON,
                   POPUP_ORDER + 1),
        ui, &UIManager::Close_Button);
  OnTap(MakeButton(world, "LeaveNoButton", panel, {1.0f, -0.75f}, {1.7f, 0.6f}, "Stay", art::BUTTON,
                   POPUP_ORDER + 1),
        ui, &UIManager::DontLeave);
}

// Builds the row for one rank, counted from 1, and returns a RankBox pointing at its parts. Rank,
// name and avatar start empty and the reward starts at "0". The row's own position stays at zero
// because its parent carries the LayoutGroup, while the parts are placed relative to the row.
RankBox BuildRow(World& world, Transform* rows, int rank) {
  std::string name = "RankRow" + std::to_string(rank);
  // The row's picture is at 2002, over the card at 2001, and its parts are at 2003.
  constexpr int ORDER = RESULTS_ORDER + 2;
  Image& border = MakeImage(world, name, rows, {0, 0}, ROW_SIZE, art::RANK_ROW, Color::White(), ORDER);
  Transform* row = &border.transform();
  RankBox box;
  box.go = &border.gameObject();
  box.border = &border;
  box.rank = &MakeText(world, name + "Rank", row, {-1.85f, 0}, {0.75f, 0.45f}, "", 0.34f, ORDER + 1);
  box.rank->bold = true;
  box.avatar = &MakeImage(world, name + "Avatar", row, {-1.05f, 0}, {0.68f, 0.68f}, "", Color::White(), ORDER + 1);
  box.name = &MakeText(world, name + "Name", row, {0.05f, 0}, {1.3f, 0.45f}, "", 0.32f, ORDER + 1);
  // Left-aligned so that names of different lengths all start at x -0.6, just clear of the
  // avatar's right edge at -0.71.
  box.name->align = Text::Align::Left;
  box.name->maxCharacters = 12;
  MakeImage(world, name + "Coin", row, {1.05f, 0}, {0.32f, 0.32f}, art::COIN_ICON, Color::White(), ORDER + 1);
  box.reward = &MakeText(world, name + "Reward", row, {1.65f, 0}, {0.85f, 0.45f}, "0", 0.32f, ORDER + 1);
  return box;
}

// A full-screen backdrop with the card on it. The buttons sit in the card's lower middle, well
// above every seat's die, so taps meant for a die as the match ends do not leave the screen.
void BuildResultsPanel(World& world, Transform* canvas, UIManager& ui) {
  // The backdrop is also the root of the whole results screen; the final false keeps it hidden
  // until the match ends.
  Image& background = MakeImage(world, "ResultsPanel", canvas, {0, 0}, {5.4f, 9.6f}, art::RESULTS_BACKGROUND,
                                Color::White(), RESULTS_ORDER, false);
  Transform* screen = &background.transform();
  ui.gameover_Panel = &background.gameObject();
  Transform* card =
      &MakeImage(world, "ResultsCard", screen, CARD_AT, CARD_SIZE, art::RESULTS_PANEL, Color::White(), RESULTS_ORDER + 1)
           .transform();
  ui.headerText = &MakeText(world, "ResultsHeader", card, {0, 2.77f}, {4.4f, 0.6f}, "Game Over", 0.52f, RESULTS_ORDER + 2);
  ui.headerText->bold = true;
  GameObject& rows = world.CreateObject("ResultsRows", card);
  rows.transform().localPosition = {0, 0.4f, 0};
  LayoutGroup& layout = rows.AddComponent<LayoutGroup>();
  layout.direction = LayoutGroup::Direction::Vertical;
  layout.spacing = 0.1f;
  ui.gameOverLayout = &layout;
  // The entrance sits on the root itself, so activating the results screen is what starts it,
  // through OnEnable.
  auto& entrance = background.gameObject().AddComponent<ResultsEntrance>();
  entrance.card = card;
  for (int rank = 1; rank <= UIManager::MAX_PLAYERS; ++rank) {
    ui.rankBoxes.push_back(BuildRow(world, &rows.transform(), rank));
    // The row's Transform is stored, not the address of its RankBox, so the pointer does not
    // depend on where rankBoxes keeps its elements as it grows. Rows go in by rank, which is also
    // the order they appear in.
    entrance.rows.push_back(&ui.rankBoxes.back().go->transform());
  }
  // The coin total after the prize.
  MakeImage(world, "ResultsCoinsIcon", card, {-0.55f, -1.95f}, {0.4f, 0.4f}, art::COIN_ICON, Color::White(),
            RESULTS_ORDER + 2);
  ui.resultsCoins_txt =
      &MakeText(world, "ResultsCoins", card, {0.35f, -1.95f}, {1.4f, 0.45f}, "0", 0.36f, RESULTS_ORDER + 2, TEXT_DARK);
  ui.resultsCoins_txt->bold = true;
  // Left-aligned so that the number starts at x -0.35, where the coin icon ends, however many
  // digits it has.
  ui.resultsCoins_txt->align = Text::Align::Left;
  OnTap(MakeButton(world, "HomeButton", card, {-1.05f, -2.65f}, {1.8f, 0.62f}, "Home", art::BUTTON, RESULTS_ORDER + 2),
        ui, &UIManager::GoHome_Button);
  Button& restart =
      MakeButton(world, "RestartButton", card, {1.05f, -2.65f}, {1.8f, 0.62f}, "Restart", art::BUTTON, RESULTS_ORDER + 2);
  // Kept as well as wired, so that the manager can reach the button itself later.
  ui.restartButton = &restart;
  OnTap(restart, ui, &UIManager::Restart_Button);
}

// Above the results screen: Restart asks before it takes the stake again.
void BuildRestartPopup(World& world, Transform* canvas, UIManager& ui) {
  GameObject& popup = world.CreateObject("RestartPopup", canvas, false);
  Transform* root = &popup.transform();
  ui.restartPopup = &popup;
  // Base 2010 clears the results screen, whose highest parts, the row contents and button labels,
  // are at 2003.
  constexpr int ORDER = RESULTS_ORDER + 10;
  MakeBlocker(world, "RestartBlocker", root, ORDER);
  Transform* panel =
      &MakeImage(world, "RestartPanel", root, {0, 0}, {4.2f, 3.0f}, art::POPUP, PANEL_COLOR, ORDER).transform();
  MakeText(world, "RestartTitle", panel, {0, 1.05f}, {3.6f, 0.5f}, "Restart", 0.45f, ORDER + 1, TEXT_DARK).bold = true;
  // Starts with no text; the manager holds the pointer through which the question is filled in.
  ui.restartQuestion =
      &MakeText(world, "RestartQuestion", panel, {0, 0.2f}, {3.8f, 0.9f}, "", 0.3f, ORDER + 1, TEXT_DARK);
  ui.restartYesButton =
      &MakeButton(world, "RestartYesButton", panel, {-1.0f, -0.75f}, {1.7f, 0.6f}, "Play", art::BUTTON, ORDER + 1);
  // Only this button leads to ConfirmRestart; the Restart button on the card calls Restart_Button
  // instead.
  OnTap(*ui.restartYesButton, ui, &UIManager::ConfirmRestart);
  OnTap(MakeButton(world, "RestartNoButton", panel, {1.0f, -0.75f}, {1.7f, 0.6f}, "Cancel", art::BUTTON, ORDER + 1),
        ui, &UIManager::CancelRestart);
}

}  // namespace

UIManager& BuildResultsUi(World& world, Transform* canvas) {
  UIManager& ui = world.CreateObject("UIManager", canvas).AddComponent<UIManager>();
  ui.toggleOn = art::TOGGLE_ON;
  ui.toggleOff = art::TOGGLE_OFF;
  // Placeholder identities, so every index has an avatar, a colour and a name before the match
  // writes its own. Index 0 is "You" and index 1 becomes "Player_2", as the shown number counts
  // from 1. The avatar table needs at least MAX_PLAYERS entries.
  for (int p = 0; p < UIManager::MAX_PLAYERS; ++p) {
    auto i = static_cast<std::size_t>(p);
    ui.players[i] = art::AVATARS[p];
    ui.playersColors[i] = DEFAULT_COLORS[p];
    ui.playerNames[i] = p == 0 ? "You" : "Player_" + std::to_string(p + 1);
  }
  BuildBar(world, canvas, ui);
  BuildSettingsPopup(world, canvas, ui);
  BuildLeavePopup(world, canvas, ui);
  BuildResultsPanel(world, canvas, ui);
  BuildRestartPopup(world, canvas, ui);
  return ui;
}

}  // namespace coil
