#pragma once

// The phone platform's store for in-app purchases of consumable products (coin and gem packs).
// src/backends/local implements it with a confirmation dialog in the game and scripted outcomes
// in tests.
//
// Threading: call on the main thread. Reports run on the main thread, from the implementation's
// per-frame dispatch, never inside InitiatePurchase.
//
// Paid money must never be lost: a finished purchase stays pending in the store until
// OnPurchaseComplete has returned for it, so grant it durably inside that call. Purchases that
// finish while no listener is set (or before the app restarts after a crash) are reported when
// one is set again.

#include <string>
#include <string_view>
#include <vector>

namespace coil::platform {

struct Product {
  std::string id;  // the store's product identifier, such as "com.quillforge.tilerace.coin100"
};

enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,  // not in the catalogue, or not registered with Initialize
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown,
};

// The store's own name of a reason, as the analytics error events carry it.
constexpr std::string_view PurchaseFailureReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
  }
  return "Unknown";
}

class PurchaseListener {
 public:
  virtual ~PurchaseListener() = default;
  // Exactly once per finished purchase; the product is consumed when this returns.
  virtual void OnPurchaseComplete(const Product& product) = 0;
  // Nothing was charged. Also reported for a cancelled purchase.
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class PurchaseStore {
 public:
  virtual ~PurchaseStore() = default;

  // Registers the consumable products the game sells; purchases of other identifiers fail with
  // ProductUnavailable. Called once at start.
  virtual void Initialize(std::vector<Product> consumables) = 0;
  // Opens the platform's purchase flow; the outcome comes to the listener.
  virtual void InitiatePurchase(std::string_view productId) = 0;
  // Not owned; null stops the reports (pending ones wait). The listener must be unset before it dies.
  virtual void SetListener(PurchaseListener* listener) = 0;
};

}  // namespace coil::platform
