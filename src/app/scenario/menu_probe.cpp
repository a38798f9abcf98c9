/*
 * Reads the main menu and the matchmaking lobby into JSON, field by field, from the pointers their
 * controllers hold. Both builders first check that scene 0 is active and that the controller
 * exists, and give null otherwise. The helpers accept null pointers, so a widget that is not wired
 * up yields false or null instead of stopping the dump. The choice between the ordinary and the
 * private-room widgets is made once per dump, from whether the private popup is showing.
 */
#include "app/scenario/menu_probe.h"

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "frontend/menu_manager.h"
#include "match/ludo_controller.h"
#include "online/launcher.h"
#include "platform/multiplayer_service.h"
#include "online/private.h"

namespace coil::probe {

namespace {
// Null counts as not showing, which lets callers pass optional pointers unchecked. Activity is
// taken from the hierarchy, so an object under a hidden parent is not showing either.
bool Showing(const GameObject* object) { return object && object->activeInHierarchy(); }
// Judges the object that carries the component; the component's own enabled state plays no part.
bool Showing(const Component* component) { return component && component->gameObject().activeInHierarchy(); }
Json TextOf(const Text* text) { return text ? Json(text->text) : Json(nullptr); }
// Null both when the text is missing and when it is hidden, unlike TextOf, which also reads hidden
// texts.
Json ShownText(const Text* text) { return Showing(text) ? Json(text->text) : Json(nullptr); }
// True needs the button to be on screen and interactable; null means that there is no button at
// all.
Json Pressable(const Button* button) { return button ? Json(Showing(button) && button->interactable) : Json(nullptr); }

// The order of the tests decides when several windows are open: play comes before powerups, and
// powerups before the private popup. Inside the private popup the setup panel wins over the create
// panel, and "private-join" is what remains when neither shows.
const char* PopupShown(const MenuManager& menu) {
  if (Showing(menu.popPlay)) return "play";
  const Private* panel = menu.privatePanel;
  if (panel && Showing(panel->powerupPopup)) return "powerups";
  if (panel && Showing(panel->privatePopup)) {
    if (Showing(panel->setupPanel)) return "private-create-setup";
    return Showing(panel->createRoomPanel) ? "private-create" : "private-join";
  }
  return nullptr;
}

// Seats that are not showing are skipped, so names and stakes match each other by index but not by
// seat: with seats 0 and 2 showing, entry 1 belongs to seat 2.
Json BetPanel(const MenuManager& menu) {
  Json names = Json::array();
  Json stakes = Json::array();
  for (int seat = 0; seat < MenuManager::MAX_PLAYERS; ++seat) {
    auto s = static_cast<std::size_t>(seat);
    if (!Showing(menu.totalPlayres[s])) continue;
    names.push_back(TextOf(menu.playerNames[s]));
    stakes.push_back(TextOf(menu.betSeat_txt[s]));
  }
  return {{"shown", Showing(menu.betPanel)}, {"board", TextOf(menu.modeName_txt)},
          {"pot", TextOf(menu.betTotal_txt)}, {"names", names}, {"stakes", stakes}};
}
}  // namespace

Json MenuState(App& app) {
  // The scene is tested first, so the manager is not even asked for outside scene 0.
  MenuManager* menu = app.world().activeSceneBuildIndex() == 0 ? app.Instance<MenuManager>() : nullptr;
  if (!menu) return nullptr;
  const Private* panel = menu->privatePanel;
  // Picks which set of widgets betText, firstPrizeText and startPressable come from. "bet" is the
  // same currentBet in both cases.
  bool privatePanel = panel && Showing(panel->privatePopup);
  // Kept as a pointer because the null for "no popup" has to become a JSON null explicitly; it
  // must not be handed to Json as a C string.
  const char* popup = PopupShown(*menu);
  return {{"home", Showing(menu->menuHome)},
          {"login", Showing(menu->loginPanel)},
          {"popup", popup ? Json(popup) : Json(nullptr)},
          {"title", TextOf(menu->titleText)},
          {"playerName", TextOf(menu->playerName)},
          {"coinsText", TextOf(menu->totalCoin_Txt)},
          {"gemsText", TextOf(menu->totalGem_Txt)},
          {"board", BoardName(static_cast<Boards>(menu->selectedBoard))},
          {"players", app.Shared<LudoController>().numberOfPlayers},
          {"bet", menu->currentBet},
          {"betText", TextOf(privatePanel ? menu->privateCurrentBet_Txt : menu->currentBet_Txt)},
          {"firstPrizeText", TextOf(privatePanel ? menu->privateFirstPrizeBet_Txt : menu->firstPrizeBet_Txt)},
          {"startPressable", Pressable(privatePanel ? menu->privateStartButton : menu->startButton)},
          {"isOffline", menu->isOffline},
          {"isPrivate", menu->isPrivate},
          {"isBotMatch", menu->isBotMatch},
          {"botNames", menu->botNames},
          {"codeTyped", panel && panel->joinRoomName ? Json(panel->joinRoomName->text) : Json(nullptr)},
          {"joinError", panel ? ShownText(panel->joinRoomError) : Json(nullptr)},
          {"betPanel", BetPanel(*menu)}};
}

Json LobbyState(App& app) {
  Launcher* lobby = app.world().activeSceneBuildIndex() == 0 ? app.Instance<Launcher>() : nullptr;
  if (!lobby) return nullptr;
  Json seats = Json::array();
  // Hidden seats are kept here, so an entry's index is its place in playersUI; "shown" tells which
  // seats are visible.
  for (const Launcher::PlayerUI& seat : lobby->playersUI) {
    seats.push_back({{"shown", Showing(seat.go)},
                     {"name", TextOf(seat.name)},
                     {"avatar", seat.avatar ? Json(seat.avatar->sprite) : Json(nullptr)},
                     {"actorNum", seat.actorNum}});
  }
  platform::Multiplayer* service = MultiplayerOf(app);
  // The room belongs to the service and is null outside a room; inRoom is then false and
  // roomPlayers null, not 0.
  const platform::RoomInfo* room = service ? service->CurrentRoom() : nullptr;
  // roomCode is the shared value even when nothing displays it, while roomCodeText is null until
  // its text is visible. onlineButtonsPressable looks at the first multiplayer button alone and at
  // its interactable flag, not at whether it is on screen.
  return {{"shown", Showing(lobby->timerPanel)},
          {"isMatchmaking", lobby->isMatchmaking},
          {"timerText", TextOf(lobby->timerText)},
          {"playersJoinedText", TextOf(lobby->playersJoined)},
          {"roomCode", app.Shared<PrivateRoom>().RoomName},
          {"roomCodeText", ShownText(lobby->roomNameText)},
          {"seats", seats},
          {"stopShown", Showing(lobby->stopMatchmakingButton)},
          {"startShown", Showing(lobby->startButton)},
          {"shareShown", Showing(lobby->shareButton)},
          {"sendingInvite", lobby->sendingInvite},
          {"connected", service && service->IsConnected()},
          {"inRoom", room != nullptr},
          {"roomPlayers", room ? Json(room->playerCount) : Json(nullptr)},
          {"onlineButtonsPressable", !lobby->multiplayerButtons.empty() && lobby->multiplayerButtons[0] &&
                                         lobby->multiplayerButtons[0]->interactable}};
}

}  // namespace coil::probe
