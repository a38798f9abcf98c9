/*
 * Turns the shop's buttons into changes of the stored totals through a short-lived Currency view,
 * then calls the menu's counter callback so the screen follows the store.
 */
#include "frontend/shop_manager.h"

#include "engine/app/app.h"
#include "match/currency.h"
#include "services/game_analytics.h"

namespace coil {

void ShopManager::Refresh() {
  if (refreshCounters) refreshCounters();
}

void ShopManager::BuyCoins(int coins) {
  Currency(app()).AddTotalCoins(coins);
  Refresh();
}

void ShopManager::BuyGems(int gems) {
  Currency(app()).AddTotalGems(gems);
  Refresh();
}

void ShopManager::BuyPowerup(int powerupId, int price) {
  Currency currency(app());
  // The checks come before the first write, so a refused purchase changes nothing; a price equal
  // to the gems held still goes through and leaves 0.
  if (PowerupWord(powerupId).empty() || price < 0 || currency.TotalGems() < price) return;
  currency.AddStock(powerupId, 1);
  currency.AddTotalGems(-price);
  Refresh();
  GameAnalytics(app()).Resource(platform::ResourceFlow::Sink, "gems", static_cast<float>(price), "powerup_purchased",
                                PowerupWord(powerupId));
}

}  // namespace coil
