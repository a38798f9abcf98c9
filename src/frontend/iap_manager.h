#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/world/component.h"
#include "platform/purchase_store.h"

namespace coil {

// One coin or gem pack of the store: what it grants and how analytics names and prices it.
struct StorePack {
  const char* productId;
  const char* currency;  // "coins" or "gems"
  int amount;
  int priceCents;        // US cents, as reported
  const char* itemType;
  const char* itemId;
};

// Receives the purchase store's reports and grants the packs; lives with the menu scene.
// The gem packs grant more than their identifiers say: the identifiers are the store's.
class IapManager : public Component, public platform::PurchaseListener {
 public:
  static constexpr const char* coin2000 = "com.quillforge.tilerace.coin2000";
  static constexpr const char* coin500 = "com.quillforge.tilerace.coin500";
  static constexpr const char* coin100 = "com.quillforge.tilerace.coin100";
  static constexpr const char* gems100 = "com.quillforge.tilerace.gems100";
  static constexpr const char* gems30 = "com.quillforge.tilerace.gems30";
  static constexpr const char* gems5 = "com.quillforge.tilerace.gems5";
  static constexpr std::array<StorePack, 6> PACKS = {{
      {coin2000, "coins", 2000, 99, "coins_pack", "coins2000"},
      {coin500, "coins", 500, 75, "coins_pack", "coins500"},
      {coin100, "coins", 100, 50, "coins_pack", "coins100"},
      {gems100, "gems", 200, 99, "gems_pack", "gems200"},
      {gems30, "gems", 120, 75, "gems_pack", "gems120"},
      {gems5, "gems", 20, 50, "gems_pack", "gems20"},
  }};

  std::function<void()> refreshCounters;  // the menu's coin and gem counters

  // A purchase button of the shop: opens the store's purchase flow for the product.
  void BuyProduct(std::string_view productId);

  void OnPurchaseComplete(const platform::Product& product) override;
  void OnPurchaseFailed(const platform::Product& product, platform::PurchaseFailureReason reason) override;
  void LogEvent(const std::string& currency, int amount, int price, const std::string& itemType,
                const std::string& itemId);

  static const StorePack* FindPack(std::string_view productId);

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace coil
