#pragma once

#include <utility>
#include <vector>

#include "engine/physics/trigger_area.h"

namespace coil {

// Finds new overlaps of the enabled trigger areas once per frame.
class TriggerSystem {
 public:
  void Add(TriggerArea& area);
  void Remove(TriggerArea& area);
  // Tells of new overlaps; whether it told of any.
  bool Step() { return Find() && TellEntered(); }
  // Step in two halves, for a caller with work to do before handlers run: whether new
  // overlaps were found, then telling of them (whether it told of any).
  bool Find();
  bool TellEntered();
  // A step now would change nothing: the same areas stand where the last step saw them.
  bool Settled();
  std::size_t areaCount() const { return areas_.size(); }

 private:
  using Pair = std::pair<const TriggerArea*, const TriggerArea*>;  // lower address first
  static void Tell(TriggerArea& receiver, TriggerArea& other);
  std::vector<TriggerArea*> areas_;  // enabling order
  // Kept between frames so a frame allocates nothing: this frame's shapes and touching pairs.
  std::vector<TriggerShape> shapes_;
  std::vector<TriggerShape> lastShapes_;
  bool areasChanged_ = true;  // an area was added or removed since the last step
  std::vector<Pair> touching_;  // sorted
  std::vector<Pair> now_;
  std::vector<std::pair<TriggerArea*, TriggerArea*>> entered_;
};

}  // namespace coil
