#pragma once

#include <string>
#include <vector>

#include "engine/world/component.h"

namespace coil {

class Text;

// Texts that show a stored total ("TotalCoins", "TotalGems") and follow the store whatever
// changed it: a trade, a reward, a purchase, a cloud download. A text is rewritten only when
// its total changed, so an unchanged frame builds no string.
class CurrencyCounters : public Component {
 public:
  // Shows `prefix` and the stored integer of `key`.
  void Follow(Text* text, std::string key, std::string prefix = {});
  // Rewrites every text now, changed or not.
  void Refresh();

 protected:
  void Start() override { Refresh(); }
  void Update() override;

 private:
  struct Counter {
    Text* text = nullptr;
    std::string key;
    std::string prefix;
    int shown = 0;
    bool known = false;
  };
  void Show(Counter& counter, int value);
  std::vector<Counter> counters_;
};

}  // namespace coil
