#pragma once

#include "engine/world/component.h"

namespace coil {

class ManagerOfGame;

// Pieces resting on one square side by side, each smaller, so that none hides another; a piece
// alone or on its way stands full size in the middle. Looks only: the squares are the match's.
class SharedSquareLook : public Component {
 public:
  static constexpr float SHARED_SCALE = 0.58f;  // of a piece's size, while it shares its square
  ManagerOfGame* manager = nullptr;

  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 protected:
  // Built after the pieces, so it runs after their updates in each frame.
  void Update() override;

 private:
  template <class Look>
  void EachPicture(Look look) const;
};

}  // namespace coil
