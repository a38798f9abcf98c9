/*
 * Starts purchases and turns the store's reports into coins or gems. Awake registers this
 * component as the store's listener, BuyProduct only opens a purchase, and the grant happens later
 * in OnPurchaseComplete, when the store reports back.
 */
#include "frontend/iap_manager.h"

#include "engine/app/app.h"
#include "match/currency.h"
#include "services/game_analytics.h"
#include "services/service_hub.h"

namespace coil {

const StorePack* IapManager::FindPack(std::string_view productId) {
  for (const StorePack& pack : PACKS) {
    if (productId == pack.productId) return &pack;
  }
  return nullptr;
}

void IapManager::Awake() {
  if (platform::PurchaseStore* store = app().Shared<ServiceHub>().purchaseStore.get()) store->SetListener(this);
}

void IapManager::OnDestroy() {
  // The store holds a plain pointer to this component, so it must be cleared before the component
  // is gone.
  if (platform::PurchaseStore* store = app().Shared<ServiceHub>().purchaseStore.get()) store->SetListener(nullptr);
}

void IapManager::BuyProduct(std::string_view productId) {
  if (platform::PurchaseStore* store = app().Shared<ServiceHub>().purchaseStore.get()) {
    store->InitiatePurchase(productId);
  } else {
    app().log().LogWarning("IapManager: no purchase store on this phone");
  }
}

void IapManager::OnPurchaseComplete(const platform::Product& product) {
  const StorePack* pack = FindPack(product.id);
  // A product that is not in PACKS grants nothing and sends no event.
  if (!pack) return;
  Currency currency(app());
  // The view compares characters, not pointers. Any value other than "coins" is credited as gems:
  // gems30 adds 120 gems and is reported at 75 cents as "gems120".
  if (std::string_view(pack->currency) == "coins") {
    currency.AddTotalCoins(pack->amount);
  } else {
    currency.AddTotalGems(pack->amount);
  }
  LogEvent(pack->currency, pack->amount, pack->priceCents, pack->itemType, pack->itemId);
  if (refreshCounters) refreshCounters();
}

void IapManager::OnPurchaseFailed(const platform::Product&, platform::PurchaseFailureReason reason) {
  GameAnalytics(app()).Error(platform::ErrorSeverity::Info,
                             "Purchase Failed Reason " + std::string(platform::PurchaseFailureReasonName(reason)));
}

void IapManager::LogEvent(const std::string& currency, int amount, int price, const std::string& itemType,
                          const std::string& itemId) {
  // One purchase makes two events: the money paid, in cents, and the currency gained.
  GameAnalytics analytics(app());
  analytics.Business("USD", price, itemType, itemId, "shop");
  analytics.Resource(platform::ResourceFlow::Source, currency, static_cast<float>(amount), itemType, itemId);
}

}  // namespace coil
