/*
 * Keeps the join and create tabs exclusive and turns a typed room code into one of two outcomes: a
 * seat in the match, by way of the coins check and the power-up popup, or a watcher's view through
 * the Launcher. The choice travels in the shared PrivateRoom, as IsCreate and RoomName. Widgets
 * may be unset, so each is tested before use.
 */
#include "online/private.h"

#include <charconv>
#include <cstdint>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "match/bet_ladder.h"
#include "match/currency.h"
#include "online/launcher.h"

namespace coil {

namespace {
void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
}  // namespace

void Private::Open() {
  Show(powerupPopup, false);
  Show(privatePopup, true);  // this panel's object: showing it clears the panel
}

void Private::Close() {
  Show(privatePopup, false);
  Show(powerupPopup, false);
}

// Also hides what ShowCoinsError may have left showing. The join tab's handler finishes the reset,
// so it sets the tab buttons and panels.
void Private::OnEnable() {
  if (joinRoomName) joinRoomName->text.clear();
  if (createRoomName) createRoomName->text.clear();
  Show(shopButton, false);
  if (joinRoomError) joinRoomError->gameObject().SetActive(false);
  OnJoinRoomButtonPress();
}

void Private::OnJoinRoomButtonPress() {
  if (createRoomButton) createRoomButton->interactable = true;
  if (joinRoomButton) joinRoomButton->interactable = false;
  if (joinRoomName) joinRoomName->text.clear();
  Show(createRoomPanel, false);
  Show(setupPanel, false);
  Show(joinRoomPanel, true);
}

void Private::OnCreateRoomButtonPress() {
  if (createRoomButton) createRoomButton->interactable = false;
  if (joinRoomButton) joinRoomButton->interactable = true;
  if (createRoomName) createRoomName->text.clear();
  Show(createRoomPanel, true);
  Show(setupPanel, false);
  Show(joinRoomPanel, false);
}

void Private::OnCreateNextButtonPress() { app().Shared<PrivateRoom>().IsCreate = true; }

// The room is written before the checks, so a refused code stays in RoomName.
void Private::OnJoinNextButtonPress() {
  PrivateRoom& room = app().Shared<PrivateRoom>();
  room.IsCreate = false;
  room.RoomName = joinRoomName ? joinRoomName->text : std::string();
  const std::string& code = room.RoomName;
  if (code.empty()) return;
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), number);
  // The whole text must be a number: "12a" stops at the letter, and a value too large for 64 bits
  // sets the error. Both end here without a message.
  if (error != std::errc{} || end != code.data() + code.size()) return;
  // The digits before the last three pick the bet: 2345 gives index 2, 345 gives 0. An index past
  // the table requires 0 coins.
  std::int64_t index = number / 1000;
  if (index < 0) return;
  int required = index < static_cast<std::int64_t>(BET_TABLE.size()) ? BET_TABLE[static_cast<std::size_t>(index)] : 0;
  if (Currency(app()).TotalCoins() >= required) {
    Show(privatePopup, false);
    Show(powerupPopup, true);
    return;
  }
  ShowCoinsError(required);
}

// Unlike joining, this leaves the room untouched when the field is empty or no Launcher exists.
void Private::OnWatchButtonPress() {
  PrivateRoom& room = app().Shared<PrivateRoom>();
  const std::string code = joinRoomName ? joinRoomName->text : std::string();
  Launcher* lobby = app().Instance<Launcher>();
  if (code.empty() || !lobby) return;
  room.IsCreate = false;
  room.RoomName = code;
  Close();
  lobby->WatchMatch(code);
}

void Private::ShowCoinsError(int requiredCoins) {
  if (joinRoomError) {
    joinRoomError->text = "Minimum " + std::to_string(requiredCoins) + " coins required to join this private game";
    joinRoomError->gameObject().SetActive(true);
  }
  Show(shopButton, true);
}

}  // namespace coil
