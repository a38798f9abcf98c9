// The lobby (seats, timer, players joined, stop; the private room's code, invite and start)
// and the bet presentation.
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "frontend/menu_manager.h"
#include "online/launcher.h"
#include "powerups/board_mode.h"
#include "scenes/art_ids.h"
#include "scenes/main_menu.h"
#include "scenes/main_menu_look.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {
using namespace widgets;
constexpr Vec2 SEAT{2.2f, 1.9f};
constexpr Vec2 AVATAR{1.1f, 1.1f};
}  // namespace

// Builds the lobby hidden and stores the addresses of its changing parts in the launcher. Parts
// placed under `card` are measured from the card's centre, those under `root` from the screen's
// centre.
void BuildLobby(MenuScene& scene) {
  World& world = scene.world;
  Launcher& launcher = scene.launcher;
  // Layers run from 1700 for the background to 1704 for the private header's text, which keeps the
  // lobby over popups at 1500 and under the bet panel at 1900.
  constexpr int ORDER = MENU_LOBBY_ORDER;
  GameObject& lobby = world.CreateObject("Lobby", scene.canvas, false);
  // Despite its name, timerPanel is the lobby's root: the card, the seats, the buttons and the
  // stake row hang under it, so it switches all of them together.
  launcher.timerPanel = &lobby;
  Transform* root = &lobby.transform();
  MakeImage(world, "LobbyBackground", root, {0, 0}, menu_look::SCREEN, art::RESULTS_BACKGROUND, Color::White(), ORDER);
  Transform* card =
      &MakeImage(world, "LobbyCard", root, {0, 0.2f}, {4.9f, 7.4f}, art::RESULTS_PANEL, Color::White(), ORDER + 1)
           .transform();
  Text& searching = MakeText(world, "SearchingText", card, {0, 3.15f}, {4.4f, 0.6f}, "Finding players", 0.42f, ORDER + 2);
  searching.bold = true;
  // A private room's header covers "Finding players" in the card's band.
  Image& header = MakeImage(world, "PrivateHeader", card, {0, 3.15f}, {4.4f, 0.6f}, "", Color::Hex(0x6c5ce7), ORDER + 3);
  // The cover works because the header has the place and size of the searching text and is drawn
  // one step above it. Its own text is a child, so switching this object switches both.
  launcher.privateHeader = &header.gameObject();
  MakeText(world, "PrivateHeaderText", &header.transform(), {0, 0}, {4.4f, 0.6f}, "Private Room", 0.42f, ORDER + 4)
      .bold = true;
  GameObject& codeRow = MakeObject(world, "RoomCodeRow", card, {0, 2.35f}, {4.4f, 0.5f});
  launcher.roomNameText = &MakeText(world, "RoomCodeLabel", &codeRow.transform(), {0, 0}, {4.4f, 0.5f}, "", 0.36f,
                                    ORDER + 2, menu_look::TEXT_DARK);
  launcher.roomNameText->bold = true;
  // FormatTime also makes the starting text, so the label has the timer's format from the start.
  launcher.timerText = &MakeText(world, "TimerText", card, {0, 1.75f}, {4.4f, 0.45f}, Launcher::FormatTime(0), 0.32f,
                                 ORDER + 2, menu_look::TEXT_DARK);
  launcher.playersJoined = &MakeText(world, "PlayersJoinedText", card, {0, 1.25f}, {4.4f, 0.45f}, "", 0.32f, ORDER + 2,
                                     menu_look::TEXT_DARK);

  for (int seat = 0; seat < Launcher::SEATS; ++seat) {
    std::string index = std::to_string(seat);
    // Even seats go left and the first two go on top: seat 0 is at (-1.15, -0.05), seat 1 at
    // (1.15, -0.05), seat 2 at (-1.15, -2.05) and seat 3 at (1.15, -2.05). A fifth seat would land
    // on seat 2.
    Vec2 at{seat % 2 == 0 ? -1.15f : 1.15f, seat < 2 ? -0.05f : -2.05f};
    Launcher::PlayerUI& ui = launcher.playersUI[static_cast<std::size_t>(seat)];
    // Each seat starts hidden, and everything below is its child, so ui.go shows or hides the seat
    // as a whole.
    GameObject& go = MakeObject(world, "LobbySeat_" + index, card, at, SEAT, false);
    ui.go = &go;
    MakeImage(world, "LobbySeatBack_" + index, &go.transform(), {0, 0}, SEAT, art::PANEL, Color::White(), ORDER + 2);
    ui.avatar = &MakeImage(world, "LobbyAvatar_" + index, &go.transform(), {0, 0.25f}, AVATAR, art::AVATARS[0],
                           Color::White(), ORDER + 3);
    // Same place and size as the avatar but one order higher, so the frame lies over the picture's
    // edge.
    ui.border = &MakeImage(world, "LobbyBorder_" + index, &go.transform(), {0, 0.25f}, AVATAR, art::AVATAR_BORDER,
                           menu_look::GOLD, ORDER + 4);
    ui.name = &MakeText(world, "LobbyName_" + index, &go.transform(), {0, -0.6f}, {2.0f, 0.4f}, "", 0.28f, ORDER + 3);
    ui.name->maxCharacters = 14;
  }

  // The handlers run long after this function has returned, so they copy a pointer. Capturing
  // `launcher` itself by value would copy the whole Launcher.
  Launcher* controller = &launcher;
  launcher.stopMatchmakingButton = &MakeButton(world, "StopMatchmakingButton", card, {-1.15f, -3.35f}, {2.0f, 0.7f},
                                               "Stop", art::BUTTON, ORDER + 2);
  launcher.stopMatchmakingButton->onClick.Add([controller] { controller->StopMatchmacking(); }, launcher.Watcher());
  // Only Stop and Ready get their handlers in this function; Invite and Start are handed to the
  // launcher as buttons.
  launcher.shareButton =
      &MakeButton(world, "ShareButton", card, {1.15f, -3.35f}, {2.0f, 0.7f}, "Invite", art::MENU_BUTTON, ORDER + 2);
  // A child of the root, not of the card: the card's lower edge is at 0.2 - 3.7 = -3.5, and this
  // button reaches from -4.3 to -3.6, just below it.
  launcher.startButton =
      &MakeButton(world, "LobbyStartButton", root, {0, -3.95f}, {2.4f, 0.7f}, "Start", art::MENU_BUTTON, ORDER + 2);
  // Only a joiner sees it, and never together with the host's Start.
  launcher.readyButton =
      &MakeButton(world, "LobbyReadyButton", root, {0, -3.95f}, {2.4f, 0.7f}, "Ready", art::MENU_BUTTON, ORDER + 2);
  launcher.readyButton->onClick.Add([controller] { controller->OnReadyButtonPressed(); }, launcher.Watcher());
  // Ready has the same rectangle and order as Start, so it begins hidden, and whatever shows it
  // must have Start switched off.
  launcher.readyButton->gameObject().SetActive(false);

  // What a private room is played for, above the card, as the play popup shows it.
  Image& stake =
      MakeImage(world, "RoomStakeRow", root, {0, 4.3f}, {4.9f, 0.75f}, art::PANEL, Color::White(), ORDER + 1, false);
  launcher.stakeRow = &stake.gameObject();
  // Captions and amounts are separate texts, so a change of bet or prize rewrites a number only
  // and the coins stay in place.
  Transform* row = &stake.transform();
  launcher.roomBoardText =
      &MakeText(world, "RoomBoardText", row, {-1.6f, 0}, {1.5f, 0.45f}, "", 0.28f, ORDER + 2, menu_look::TEXT_DARK);
  launcher.roomBoardText->bold = true;
  MakeText(world, "RoomBetLabel", row, {-0.55f, 0}, {0.6f, 0.45f}, "Bet", 0.26f, ORDER + 2, menu_look::TEXT_DARK);
  MakeImage(world, "RoomBetCoin", row, {-0.12f, 0}, {0.3f, 0.3f}, art::COIN_ICON, Color::White(), ORDER + 2);
  launcher.roomBetText =
      &MakeText(world, "RoomBetText", row, {0.3f, 0}, {0.6f, 0.45f}, "", 0.26f, ORDER + 2, menu_look::TEXT_DARK);
  launcher.roomBetText->bold = true;
  MakeText(world, "RoomPrizeLabel", row, {1.05f, 0}, {0.95f, 0.45f}, "First Prize", 0.22f, ORDER + 2,
           menu_look::TEXT_DARK);
  MakeImage(world, "RoomPrizeCoin", row, {1.65f, 0}, {0.3f, 0.3f}, art::COIN_ICON, Color::White(), ORDER + 2);
  launcher.roomPrizeText =
      &MakeText(world, "RoomPrizeText", row, {2.05f, 0}, {0.6f, 0.45f}, "", 0.26f, ORDER + 2, menu_look::TEXT_DARK);
  launcher.roomPrizeText->bold = true;
}

// Builds the bet presentation hidden and stores its changing parts in the menu, not in the
// launcher as the lobby does. Its order of 1900 lets it cover a lobby that is still showing.
void BuildBetPanel(MenuScene& scene) {
  World& world = scene.world;
  MenuManager& menu = scene.menu;
  constexpr int ORDER = MENU_BET_ORDER;
  GameObject& panel = world.CreateObject("BetPanel", scene.canvas, false);
  menu.betPanel = &panel;
  Transform* root = &panel.transform();
  MakeImage(world, "BetBackground", root, {0, 0}, menu_look::SCREEN, art::RESULTS_BACKGROUND, Color::White(), ORDER);
  menu.modeName_txt = &MakeText(world, "ModeNameText", root, {0, 3.9f}, {4.8f, 0.7f}, "", 0.55f, ORDER + 1);
  menu.modeName_txt->bold = true;
  // Entry b must picture the board that static_cast<Boards>(b) names, because the loop takes the
  // sprite and the name from the same index. A BOARD_COUNT above four would read past this array.
  const char* boards[4] = {art::BOARD_CLASSIC, art::BOARD_COBRA, art::BOARD_RATTLESNAKE, art::BOARD_RAINFOREST};
  for (int b = 0; b < MenuManager::BOARD_COUNT; ++b) {
    std::string name = BoardName(static_cast<Boards>(b));
    // The icons lie on one another at the same place and order, so no more than one should be
    // visible at a time.
    menu.boardIcons[static_cast<std::size_t>(b)] =
        &MakeImage(world, name + "Icon", root, {0, 2.3f}, {2.2f, 2.2f}, boards[b], Color::White(), ORDER + 1, false)
             .gameObject();
  }
  for (int seat = 0; seat < MenuManager::MAX_PLAYERS; ++seat) {
    std::string index = std::to_string(seat);
    auto s = static_cast<std::size_t>(seat);
    // Seats are 1.3 apart and 1.2 wide: x is -1.95, -0.65, 0.65 and 1.95 for seats 0 to 3. The
    // outer edges reach 2.55 of the screen's half width of 2.7, so there is no room for a fifth.
    GameObject& go = MakeObject(world, "BetSeat_" + index, root, {-1.95f + seat * 1.3f, 0.1f}, {1.2f, 2.0f}, false);
    // The same index s is used for the group, avatar, name and stake, so one seat number reaches
    // all the parts of a seat.
    menu.totalPlayres[s] = &go;
    menu.playerAvatars[s] = &MakeImage(world, "BetAvatar_" + index, &go.transform(), {0, 0.45f}, {1.0f, 1.0f},
                                       art::AVATARS[0], Color::White(), ORDER + 1);
    MakeImage(world, "BetBorder_" + index, &go.transform(), {0, 0.45f}, {1.0f, 1.0f}, art::AVATAR_BORDER,
              menu_look::GOLD, ORDER + 2);
    menu.playerNames[s] =
        &MakeText(world, "BetName_" + index, &go.transform(), {0, -0.3f}, {1.25f, 0.34f}, "", 0.22f, ORDER + 1);
    menu.playerNames[s]->maxCharacters = 10;
    MakeImage(world, "BetCoin_" + index, &go.transform(), {-0.3f, -0.75f}, {0.3f, 0.3f}, art::COIN_ICON,
              Color::White(), ORDER + 1);
    menu.betSeat_txt[s] = &MakeText(world, "BetStakeText_" + index, &go.transform(), {0.2f, -0.75f}, {0.8f, 0.34f},
                                    "0", 0.26f, ORDER + 1);
  }
  MakeText(world, "PotLabel", root, {0, -1.6f}, {3.0f, 0.5f}, "Pot", 0.4f, ORDER + 1);
  MakeImage(world, "PotCoin", root, {-0.65f, -2.4f}, {0.6f, 0.6f}, art::COIN_ICON, Color::White(), ORDER + 1);
  menu.betTotal_txt = &MakeText(world, "BetTotalText", root, {0.35f, -2.4f}, {1.8f, 0.7f}, "0", 0.6f, ORDER + 1);
  menu.betTotal_txt->bold = true;
}

}  // namespace coil
