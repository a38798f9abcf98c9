#pragma once

#include "engine/core/vec.h"
#include "engine/world/component.h"

namespace coil {

class DiceController;
class GameObject;
class Image;
class ManagerOfGame;
class Transform;

// How one seat's panel reads from across the room: a frame and a larger die while the
// seat is on turn ("Your turn" on the local seat), a countdown band around the die that shows
// only while the countdown runs and warms as it fills, and a clean finished panel (its rank,
// nothing else). The target crosshair is drawn only in the turn it was put up in: it marks a
// choice being made, not a power-up still pending after the turn passed.
class SeatLook : public Component {
 public:
  static constexpr Color BAND_COLOR = Color::Hex(0xffd23f);
  static constexpr Color BAND_LATE_COLOR = Color::Hex(0xff4a3d);  // towards the end of the countdown
  static constexpr Color TRACK_COLOR = Color::Hex(0x16122e, 0.85f);
  static constexpr float ON_TURN_SCALE = 1.12f;

  ManagerOfGame* manager = nullptr;
  DiceController* dice = nullptr;
  int seat = 0;
  GameObject* turnFrame = nullptr;  // over the panel while the seat is on turn
  Transform* die = nullptr;         // grows a little while the seat is on turn
  GameObject* yourTurn = nullptr;   // the local seat's "Your turn" badge
  Image* band = nullptr;            // the dice button's picture behind the die: its fill is the countdown
  GameObject* track = nullptr;      // the band's unfilled part
  Image* face = nullptr;
  GameObject* reroll = nullptr;     // the re-roll badge, gone once the seat is finished

  // The seat whose player is on turn, or −1 (match over, not started, or unseated).
  static int SeatOnTurn(const ManagerOfGame& manager, int whosTurn);
  // The band's colour at a fill of 0..1.
  static Color BandColor(float fill);

  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 protected:
  void Update() override;

 private:
  void ShowTurn(bool onTurn);
  void ShowFinished();
  void ShowTargetMark();
  bool TargetMarkSettled() const;
  bool finishedShown_ = false;
  int markedTurn_ = -1;       // who was on turn when the seat's target mark went up; -1 while down
  bool markTurnPassed_ = false;  // the turn has passed on since
};

}  // namespace coil
