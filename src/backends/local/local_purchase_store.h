#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/frame_service.h"
#include "platform/purchase_store.h"

namespace coil {

class App;
class GameObject;

// What the player answers in the store's confirmation, or a test scripts in its place.
enum class PurchaseOutcome { Buy, Cancel, Fail };

// The phone's store on the desktop: the six products with their prices, a confirmation dialog
// drawn over the game ("PurchaseDialog" with "PurchaseBuyButton", "PurchaseCancelButton",
// "PurchaseFailButton"), or the next scripted outcome when one is queued. Finished purchases
// stay pending until the listener has taken them, kept in the phone's store ("LocalStorePending")
// so that one paid just before a crash is granted at the next start.
class LocalPurchaseStore : public platform::PurchaseStore, public FrameService {
 public:
  static constexpr const char* PENDING_KEY = "LocalStorePending";

  explicit LocalPurchaseStore(App& app);

  void Initialize(std::vector<platform::Product> consumables) override;
  void InitiatePurchase(std::string_view productId) override;
  void SetListener(platform::PurchaseListener* listener) override { listener_ = listener; }
  void Dispatch() override;
  bool HasPendingWork() const override { return listener_ && (!finished_.empty() || !failed_.empty()); }

  // The answers of the next purchases, in order, instead of the dialog.
  void Script(std::vector<PurchaseOutcome> outcomes);
  bool dialogShown() const { return dialog_ != nullptr; }
  // The dialog's answer (its buttons call this).
  void Answer(PurchaseOutcome outcome);

  // The store's price of a product as the dialog shows it, "" when not sold.
  static std::string PriceText(std::string_view productId);

 private:
  void Finish(const std::string& productId, PurchaseOutcome outcome);
  void ShowDialog(const std::string& productId);
  void CloseDialog();
  void SavePending();

  App& app_;
  std::vector<std::string> products_;
  std::deque<PurchaseOutcome> script_;
  platform::PurchaseListener* listener_ = nullptr;
  std::deque<std::string> finished_;  // paid, waiting for the listener
  std::deque<std::pair<std::string, platform::PurchaseFailureReason>> failed_;
  std::string asking_;  // the product the dialog asks about
  GameObject* dialog_ = nullptr;
};

}  // namespace coil
