#include "scenes/seat_look.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/world/game_object.h"
#include "engine/world/transform.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"

namespace coil {

namespace {
constexpr float LATE_FROM = 0.6f;  // of the fill: the band starts to warm here

void Show(GameObject* object, bool on) {
  if (object && object->activeSelf() != on) object->SetActive(on);
}

bool Shows(const GameObject* object, bool on) { return !object || object->activeSelf() == on; }
}  // namespace

int SeatLook::SeatOnTurn(const ManagerOfGame& manager, int whosTurn) {
  if (manager.isGameOver || whosTurn < 0) return -1;
  if (manager.IsOfflineMatch()) return whosTurn < ManagerOfGame::MAX_PLAYERS ? whosTurn : -1;
  auto it = manager.playersMapping.find(whosTurn);
  return it == manager.playersMapping.end() ? -1 : it->second;
}

Color SeatLook::BandColor(float fill) {
  float t = std::clamp((fill - LATE_FROM) / (1 - LATE_FROM), 0.0f, 1.0f);
  return {BAND_COLOR.r + (BAND_LATE_COLOR.r - BAND_COLOR.r) * t, BAND_COLOR.g + (BAND_LATE_COLOR.g - BAND_COLOR.g) * t,
          BAND_COLOR.b + (BAND_LATE_COLOR.b - BAND_COLOR.b) * t, 1};
}

void SeatLook::Update() {
  if (!manager || !dice) return;
  if (dice->hasLeft) {
    ShowFinished();
    return;
  }
  bool onTurn = SeatOnTurn(*manager, app().Shared<LudoController>().whosTurn) == seat && !manager->activePlayers.empty();
  // The countdown and "Your turn" say the seat may act now: while its countdown runs, and not
  // through the roll, the re-roll window or a turn that is still being handed over.
  const bool counting = onTurn && dice->diceCounter;
  ShowTurn(onTurn);
  Show(yourTurn, counting);
  if (band) {
    Color wanted = counting ? BandColor(band->fillAmount) : Color{1, 1, 1, 0};
    if (band->color != wanted) band->color = wanted;
  }
  Show(track, counting);
  ShowTargetMark();
}

// What Update would write, read without writing: while it would change nothing, and nothing
// changes, the seat waits.
std::int64_t SeatLook::IdleFrames(const FrameStep&, std::int64_t limit) const {
  if (!manager || !dice) return limit;
  if (dice->hasLeft) return finishedShown_ && !(face && face->enabled()) ? limit : 0;
  const bool onTurn =
      SeatOnTurn(*manager, app().Shared<LudoController>().whosTurn) == seat && !manager->activePlayers.empty();
  // The band warms as the countdown fills, frame by frame.
  if (onTurn && dice->diceCounter) return 0;
  const float scale = onTurn ? ON_TURN_SCALE : 1.0f;
  if (!Shows(turnFrame, onTurn) || !Shows(yourTurn, false) || !Shows(track, false)) return 0;
  if ((die && die->localScale.x != scale) || (band && band->color != Color{1, 1, 1, 0})) return 0;
  return TargetMarkSettled() ? limit : 0;
}

bool SeatLook::TargetMarkSettled() const {
  const GameObject* mark = dice->targetImg;
  if (!mark) return true;
  const bool up = mark->activeSelf();
  if (!up && (markedTurn_ >= 0 || markTurnPassed_)) return false;
  if (up && (markedTurn_ < 0 || (app().Shared<LudoController>().whosTurn != markedTurn_ && !markTurnPassed_))) {
    return false;
  }
  const Image* picture = mark->GetComponent<Image>();
  return !picture || picture->enabled() == (up && !markTurnPassed_);
}

void SeatLook::ShowTargetMark() {
  GameObject* mark = dice->targetImg;
  if (!mark) return;
  const bool up = mark->activeSelf();
  const int whosTurn = app().Shared<LudoController>().whosTurn;
  if (!up) {
    markedTurn_ = -1;
    markTurnPassed_ = false;
  } else if (markedTurn_ < 0) {
    markedTurn_ = whosTurn;
  } else if (whosTurn != markedTurn_) {
    markTurnPassed_ = true;
  }
  // The mark's object stays the match's; only its picture follows the turn.
  Image* picture = mark->GetComponent<Image>();
  const bool drawn = up && !markTurnPassed_;
  if (picture && picture->enabled() != drawn) picture->SetEnabled(drawn);
}

void SeatLook::ShowTurn(bool onTurn) {
  Show(turnFrame, onTurn);
  if (die) {
    float scale = onTurn ? ON_TURN_SCALE : 1.0f;
    if (die->localScale.x != scale) die->localScale = {scale, scale, 1};
  }
  if (!onTurn) Show(yourTurn, false);
}

void SeatLook::ShowFinished() {
  // A roll cut short by the leave may hand the face back after this; keep it hidden.
  if (face && face->enabled()) face->SetEnabled(false);
  if (finishedShown_) return;
  finishedShown_ = true;
  ShowTurn(false);
  Show(track, false);
  if (band) band->color = Color{1, 1, 1, 0};
  Show(reroll, false);
}

}  // namespace coil
