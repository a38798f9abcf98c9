#pragma once

#include <array>
#include <string>

#include "engine/world/component.h"
#include "rules/match_event.h"

namespace coil {

class GameObject;
class ManagerOfGame;
struct MatchStep;

// Short lines that say what just happened, where it happened: on the panel of the player it
// happened to ("Shield!", "Swapped with Ada", "Frozen until a six", "Puddle: stopped", "Ada
// left") or across the board for its hazards ("Cobra strike!", "Rattlesnakes!"). Each shows
// for CUE_SECONDS; a newer cue on the same place replaces it. Looks only: it reads what the
// rules applied (MatchFeedSignal) and the seats' flags.
class MatchCues : public Component {
 public:
  static constexpr double CUE_SECONDS = 1.8;
  static constexpr int SEATS = 4;

  ManagerOfGame* manager = nullptr;
  std::array<GameObject*, SEATS> seatCues{};  // hidden until a cue; each with a Text
  GameObject* boardCue = nullptr;

  // Shows `text` on the panel of player index `player`.
  void CuePlayer(int player, const std::string& text);
  void CueBoard(const std::string& text);

 protected:
  void Awake() override;
  void Update() override;
  bool IsAnimating() const override;
  // Idle until a cue's time is up or a seat's departure is still to be cued.
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 private:
  void OnApplied(const MatchEvent& event, const MatchStep& step);
  int SeatOf(int player) const;
  std::string NameOf(int player) const;
  void Cue(GameObject* cue, const std::string& text, double& until);
  bool SeatLeft(int seat) const;  // its departure is one to cue
  std::array<double, SEATS> seatUntil_{};
  double boardUntil_ = 0;
  std::array<bool, SEATS> leftSeen_{};
};

}  // namespace coil
