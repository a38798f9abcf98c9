#include "online/launcher.h"

#include <cstdio>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/menu_manager.h"
#include "match/game_manager.h"
#include "online/private.h"

namespace coil {

std::string Launcher::FormatTime(double seconds) {
  auto whole = static_cast<long long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "Time Elasped: %02lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string Launcher::PlayersJoinedText(int joined, int maxPlayers) {
  return "Players Joined: " + std::to_string(joined) + "/" + std::to_string(maxPlayers);
}

void Launcher::Awake() { app().SetInstance<Launcher>(this); }

void Launcher::Update() {
  if (timerText) timerText->text = FormatTime(timeElapsed);
  timeElapsed += app().time().deltaTime;
}

void Launcher::SetButtons(const std::vector<Button*>& buttons, bool interactable) {
  for (Button* button : buttons) {
    if (button) button->interactable = interactable;
  }
}

void Launcher::JoinRoom(int, int) {}

void Launcher::CreatePrivateMatch(int, int) {}

void Launcher::AddBot(int playerCount, int maxPlayers, int avatarId, const std::string& name) {
  int seat = playerCount - 1;
  if (seat < 0 || seat >= SEATS) return;
  PlayerUI& ui = playersUI[static_cast<std::size_t>(seat)];
  GameManager* manager = app().Instance<GameManager>();
  if (ui.avatar && manager && avatarId >= 0 && avatarId < static_cast<int>(manager->avatars.size())) {
    ui.avatar->sprite = manager->avatars[static_cast<std::size_t>(avatarId)];
  }
  if (ui.name) ui.name->text = name;
  if (ui.go) ui.go->SetActive(true);
  if (playersJoined) playersJoined->text = PlayersJoinedText(playerCount, maxPlayers);
}

void Launcher::ToggleMatchmacking(bool isEnabled) {
  if (isEnabled) timeElapsed = 0;
  isMatchmaking = isEnabled;
  const std::string& roomName = app().Shared<PrivateRoom>().RoomName;
  bool isPrivate = !roomName.empty();
  if (roomNameText) {
    roomNameText->SetEnabled(isPrivate);
    if (Transform* parent = roomNameText->transform().parent()) parent->gameObject().SetActive(isPrivate);
    roomNameText->text = "Room Code: " + roomName;
  }
  if (privateHeader) privateHeader->SetActive(isPrivate);
  if (shareButton) shareButton->gameObject().SetActive(isPrivate);
  if (startButton) startButton->gameObject().SetActive(false);
  if (stopMatchmakingButton) stopMatchmakingButton->gameObject().SetActive(isEnabled);
  if (timerPanel) timerPanel->SetActive(isEnabled);
}

void Launcher::StopMatchmacking() {
  app().log().Log("Stopping matchmacking...");
  ToggleMatchmacking(false);
  SetButtons(offlineButtons, true);
  if (menuManager) menuManager->CancelBotMatch();
}

}  // namespace coil
