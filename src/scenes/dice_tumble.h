#pragma once

#include "engine/world/component.h"

namespace coil {

class Animator;
class Image;
class SpriteRenderer;

// While the dice clip plays, the face gives way to the rolling die, which hops and turns over
// until the clip ends on the rolled face.
class DiceTumble : public Component {
 public:
  static constexpr double TURN_SECONDS = 0.075;  // one quarter turn of the tumble
  static constexpr float HOP = 0.08f;            // scene units at the highest hop

  Animator* animator = nullptr;
  Image* face = nullptr;
  SpriteRenderer* rolling = nullptr;  // on its own object, over the face

  bool IsAnimating() const override;
  // Its animator's clip is the clock: while the die is up or down as it should be, each frame
  // only poses the tumble from the clip's time, which a skip poses once at its end.
  std::int64_t IdleFrames(const FrameStep&, std::int64_t limit) const override {
    return !rolling || !face || Rolling() == shown_ ? limit : 0;
  }
  bool TicksWhileIdle() const override { return rolling && face && Rolling(); }
  bool SkipFrames(std::int64_t frames, double deltaTime) override;
  bool SkipMovesTriggers() const override { return false; }  // the dice carry no trigger area

 protected:
  void Update() override;

 private:
  bool Rolling() const;
  void Pose();  // the tumble at the clip's time (the animator updates first: it was made first)
  bool shown_ = false;  // the rolling die is up (the face waits for the clip's end)
};

}  // namespace coil
