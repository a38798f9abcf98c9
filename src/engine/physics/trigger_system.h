#pragma once

#include <set>
#include <utility>
#include <vector>

namespace coil {

class TriggerArea;

// Finds new overlaps of the enabled trigger areas once per frame.
class TriggerSystem {
 public:
  void Add(TriggerArea& area);
  void Remove(TriggerArea& area);
  void Step();
  std::size_t areaCount() const { return areas_.size(); }

 private:
  static void Tell(TriggerArea& receiver, TriggerArea& other);
  std::vector<TriggerArea*> areas_;  // enabling order
  std::set<std::pair<const TriggerArea*, const TriggerArea*>> touching_;
};

}  // namespace coil
