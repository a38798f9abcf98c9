/*
 * Turns match events into short messages at the players' seats or over the board and takes them
 * down when their time is up. Each applied event arrives through the feed's signal, is matched to
 * a text, and is sent to a seat found from the player's number. Showing a cue stores its deadline,
 * which the per-frame update compares with the clock. Departures are instead noticed by polling
 * the seats' dice. The idle-frame calculation reads the same deadlines and departure flags, so it
 * must change together with the update.
 */
#include "scenes/match_cues.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "match/dice_controller.h"
#include "match/ludo_controller.h"
#include "match/manager_of_game.h"
#include "match/match_feed.h"
#include "match/player_movement.h"
#include "powerups/board_mode.h"

namespace coil {

namespace {

// The search has to reach inactive objects too, because Cue writes the text while the cue is still
// hidden.
Text* TextOf(GameObject* cue) { return cue ? cue->GetComponentInChildren<Text>(true) : nullptr; }

bool WalksIntoAPuddle(const MatchStep& step) {
  return std::any_of(step.move.actions.begin(), step.move.actions.end(),
                     [](const MoveAction& action) { return action.kind == MoveAction::Kind::Cut; });
}

}  // namespace

void MatchCues::Awake() {
  app().Shared<MatchFeedSignal>().applied.Add(
      [this](const MatchEvent& event, const MatchStep& step) { OnApplied(event, step); }, Watcher());
}

// Offline the player number is the seat; otherwise playersMapping translates it. Returns -1
// without a manager, for a number out of range or for an unmapped player, and callers must test
// for that before indexing.
int MatchCues::SeatOf(int player) const {
  if (!manager || player < 0 || player >= SEATS) return -1;
  if (manager->IsOfflineMatch()) return player;
  auto found = manager->playersMapping.find(player);
  return found == manager->playersMapping.end() ? -1 : found->second;
}

std::string MatchCues::NameOf(int player) const {
  const int seat = SeatOf(player);
  // Players count from 0, so player 0 without a seat reads "Player 1". A seat of 0 or more also
  // proves that `manager` is set, which the next line relies on.
  if (seat < 0) return "Player " + std::to_string(player + 1);
  const Text* name = manager->playersRerolls[static_cast<std::size_t>(seat)].ui.playerName;
  return name ? name->text : std::string();
}

// `until` is the caller's own deadline and changes only if the cue has a text. There is no queue:
// a second cue in the same place replaces the first and starts a full CUE_SECONDS again.
void MatchCues::Cue(GameObject* cue, const std::string& text, double& until) {
  Text* line = TextOf(cue);
  if (!line) return;
  line->text = text;
  until = app().time().time + CUE_SECONDS;
  cue->SetActive(true);
}

void MatchCues::CuePlayer(int player, const std::string& text) {
  const int seat = SeatOf(player);
  if (seat < 0) return;
  const auto s = static_cast<std::size_t>(seat);
  Cue(seatCues[s], text, seatUntil_[s]);
}

void MatchCues::CueBoard(const std::string& text) { Cue(boardCue, text, boardUntil_); }

void MatchCues::OnApplied(const MatchEvent& event, const MatchStep& step) {
  if (const auto* power = std::get_if<PowerEvent>(&event)) {
    switch (power->change) {
      case PowerChange::ShieldOn: CuePlayer(power->player, "Shield!"); break;
      case PowerChange::CatapultOn: CuePlayer(power->player, "Catapult: double steps"); break;
      // Magnet and freeze cues appear at the seat they act on, not at the seat that played the
      // power-up.
      case PowerChange::MagnetMark: CuePlayer(power->target, "Magnet: next move goes back"); break;
      case PowerChange::Frozen: CuePlayer(power->target, "Frozen until a six"); break;
      case PowerChange::Unfreeze: CuePlayer(power->target, "A six: free again"); break;
      case PowerChange::Swapped:
        CuePlayer(power->player, "Swapped with " + NameOf(power->target));
        CuePlayer(power->target, "Swapped with " + NameOf(power->player));
        break;
      default: break;
    }
    return;
  }
  if (const auto* reroll = std::get_if<RerollEvent>(&event)) {
    CuePlayer(reroll->player, "Re-roll!");
    return;
  }
  if (std::holds_alternative<AttackEvent>(event)) {
    const Boards board = app().Shared<LudoController>().boards;
    if (board == Boards::Rattlesnake) CueBoard("Rattlesnakes!");
    // Unlike the rattlesnakes, which are announced at every attack, a cobra attack that struck
    // nobody stays silent.
    if (board == Boards::Cobra && !step.struck.empty()) CueBoard("Cobra strike!");
    return;
  }
  if (const auto* hit = std::get_if<HitEvent>(&event)) {
    CuePlayer(hit->player, "Back to square 1");
    return;
  }
  // The rules plan the walk when it has played out, puddle cuts included.
  if (const auto* move = std::get_if<MoveEvent>(&event); move && WalksIntoAPuddle(step)) {
    CuePlayer(move->player, "Puddle: stopped");
  }
}

// A cue on screen must be taken down on time, so the window keeps running frames meanwhile.
bool MatchCues::IsAnimating() const {
  return std::any_of(seatCues.begin(), seatCues.end(), [](const GameObject* c) { return c && c->activeSelf(); }) ||
         (boardCue && boardCue->activeSelf());
}

// Reads `manager` unchecked, so callers test it first. A rank in the text marks a finisher, who
// does not count as having left.
bool MatchCues::SeatLeft(int seat) const {
  const DiceController* dice = manager->DiceAtSeat(seat);
  return dice && dice->hasLeft && dice->rankText && dice->rankText->text.empty();
}

// Lowers `limit` so that no visible cue outstays its deadline. A departure flag that differs from
// the one last seen returns 0, so Update runs at once.
std::int64_t MatchCues::IdleFrames(const FrameStep& step, std::int64_t limit) const {
  for (std::size_t s = 0; s < seatCues.size(); ++s) {
    if (seatCues[s] && seatCues[s]->activeSelf()) limit = step.FramesBefore(seatUntil_[s], limit);
  }
  if (boardCue && boardCue->activeSelf()) limit = step.FramesBefore(boardUntil_, limit);
  if (!manager) return limit;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (SeatLeft(seat) != leftSeen_[static_cast<std::size_t>(seat)]) return 0;
  }
  return limit;
}

void MatchCues::Update() {
  const double now = app().time().time;
  for (std::size_t s = 0; s < seatCues.size(); ++s) {
    if (seatCues[s] && seatCues[s]->activeSelf() && now >= seatUntil_[s]) seatCues[s]->SetActive(false);
  }
  if (boardCue && boardCue->activeSelf() && now >= boardUntil_) boardCue->SetActive(false);
  // A departure has no event of its own here: the seat's dice says it, a finisher's with a rank.
  if (!manager) return;
  for (int seat = 0; seat < SEATS; ++seat) {
    const bool left = SeatLeft(seat);
    const auto s = static_cast<std::size_t>(seat);
    // Only the change from present to left raises the cue. Testing `left` alone would renew the
    // deadline every frame and the message would never go away.
    if (left && !leftSeen_[s]) {
      const Text* name = manager->playersRerolls[s].ui.playerName;
      Cue(seatCues[s], (name ? name->text : std::string("A player")) + " left", seatUntil_[s]);
    }
    leftSeen_[s] = left;
  }
}

}  // namespace coil
