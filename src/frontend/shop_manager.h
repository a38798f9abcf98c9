#pragma once

#include <functional>

#include "engine/world/component.h"

namespace coil {

// The shop's trades inside the game: power-ups for gems, and the coin and gem buttons. The
// menu's counters are refreshed at once after every change.
class ShopManager : public Component {
 public:
  // The menu's coin and gem counters catch up (MenuManager's totalCoin_Txt and totalGem_Txt).
  std::function<void()> refreshCounters;

  void BuyCoins(int coins);
  void BuyGems(int gems);
  // One more of a power-up for `price` gems; nothing at all when the gems do not reach.
  void BuySheild(int price) { BuyPowerup(1, price); }
  void BuyMagnet(int price) { BuyPowerup(2, price); }
  void BuyBoost(int price) { BuyPowerup(3, price); }
  void BuySwap(int price) { BuyPowerup(4, price); }
  void BuyFreeze(int price) { BuyPowerup(5, price); }
  void BuyPowerup(int powerupId, int price);

 private:
  void Refresh();
};

}  // namespace coil
