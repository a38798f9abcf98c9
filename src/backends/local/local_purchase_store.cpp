/*
 * Plays the part of a store: takes a purchase request, gets its outcome from a script or a dialog,
 * and reports it to the listener later. InitiatePurchase chooses the route, and both routes end in
 * Finish, which queues the product in finished_ or failed_. The listener hears nothing until
 * Dispatch drains those queues. finished_ is mirrored in the app's settings, so a change to it has
 * to be followed by SavePending; the constructor reads it back. Products must be passed to
 * Initialize before they can be bought.
 */
#include "backends/local/local_purchase_store.h"

#include <algorithm>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {
constexpr int DIALOG_ORDER = 9000;  // above every scene

struct Listing {
  const char* productId;
  const char* title;
  const char* price;
};
constexpr Listing CATALOGUE[] = {
    {"com.quillforge.tilerace.coin2000", "2000 coins", "$0.99"},
    {"com.quillforge.tilerace.coin500", "500 coins", "$0.75"},
    {"com.quillforge.tilerace.coin100", "100 coins", "$0.50"},
    {"com.quillforge.tilerace.gems100", "200 gems", "$0.99"},
    {"com.quillforge.tilerace.gems30", "120 gems", "$0.75"},
    {"com.quillforge.tilerace.gems5", "20 gems", "$0.50"},
};

const Listing* Find(std::string_view productId) {
  for (const Listing& listing : CATALOGUE) {
    if (productId == listing.productId) return &listing;
  }
  return nullptr;
}
}  // namespace

LocalPurchaseStore::LocalPurchaseStore(App& app) : app_(app) {
  std::string pending = app_.settings().GetString(PENDING_KEY, "");
  // Splits the comma-separated list and skips empty pieces: "a,,b" gives a and b. After the last
  // piece start is past the end, which stops the loop.
  for (std::size_t start = 0; start < pending.size();) {
    std::size_t end = pending.find(',', start);
    if (end == std::string::npos) end = pending.size();
    if (end > start) finished_.push_back(pending.substr(start, end - start));
    start = end + 1;
  }
}

void LocalPurchaseStore::SavePending() {
  std::string pending;
  // The ids are joined with bare commas and no escaping, so an id must not contain one.
  for (const std::string& id : finished_) pending += (pending.empty() ? "" : ",") + id;
  if (pending.empty()) {
    app_.settings().DeleteKey(PENDING_KEY);
  } else {
    app_.settings().SetString(PENDING_KEY, pending);
  }
}

std::string LocalPurchaseStore::PriceText(std::string_view productId) {
  const Listing* listing = Find(productId);
  return listing ? listing->price : "";
}

void LocalPurchaseStore::Initialize(std::vector<platform::Product> consumables) {
  for (const platform::Product& product : consumables) products_.push_back(product.id);
}

void LocalPurchaseStore::Script(std::vector<PurchaseOutcome> outcomes) {
  script_.insert(script_.end(), outcomes.begin(), outcomes.end());
}

void LocalPurchaseStore::InitiatePurchase(std::string_view productId) {
  std::string id(productId);
  // asking_ is non-empty exactly while the dialog is open, which limits the store to one question
  // at a time. The refusal is queued like other failures, not reported from inside this call.
  if (!asking_.empty()) {
    failed_.emplace_back(id, platform::PurchaseFailureReason::ExistingPurchasePending);
    return;
  }
  // The product must be both registered and in the catalogue. The second test is what lets
  // ShowDialog dereference Find without a check.
  if (std::find(products_.begin(), products_.end(), id) == products_.end() || !Find(id)) {
    failed_.emplace_back(id, platform::PurchaseFailureReason::ProductUnavailable);
    return;
  }
  if (!script_.empty()) {
    // Requests refused above do not use up a scripted outcome.
    PurchaseOutcome outcome = script_.front();
    script_.pop_front();
    Finish(id, outcome);
    return;
  }
  ShowDialog(id);
}

void LocalPurchaseStore::Finish(const std::string& productId, PurchaseOutcome outcome) {
  switch (outcome) {
    case PurchaseOutcome::Buy:
      // Only a paid purchase is saved; cancelled and failed ones live in memory and are gone after
      // a restart.
      finished_.push_back(productId);
      SavePending();
      break;
    case PurchaseOutcome::Cancel: failed_.emplace_back(productId, platform::PurchaseFailureReason::UserCancelled); break;
    case PurchaseOutcome::Fail: failed_.emplace_back(productId, platform::PurchaseFailureReason::PaymentDeclined); break;
  }
}

void LocalPurchaseStore::Answer(PurchaseOutcome outcome) {
  // An answer with no open question, such as a second tap, is ignored.
  if (asking_.empty()) return;
  // Copied first because CloseDialog clears asking_.
  std::string id = asking_;
  CloseDialog();
  Finish(id, outcome);
}

void LocalPurchaseStore::Dispatch() {
  if (!listener_) return;
  // One at a time, and taken off only once the listener has returned: a crash inside it
  // leaves the purchase pending rather than lost.
  while (listener_ && !finished_.empty()) {
    listener_->OnPurchaseComplete({finished_.front()});
    finished_.pop_front();
    SavePending();
  }
  // The listener is tested on each turn because a callback may unset it.
  while (listener_ && !failed_.empty()) {
    auto [id, reason] = failed_.front();
    // Taken off before the call, unlike a paid purchase, since nothing is owed if the callback
    // does not return. id and reason are copies, so they outlive the pop.
    failed_.pop_front();
    listener_->OnPurchaseFailed({id}, reason);
  }
}

void LocalPurchaseStore::ShowDialog(const std::string& productId) {
  using namespace widgets;
  const Listing& listing = *Find(productId);
  World& world = app_.world();
  asking_ = productId;
  GameObject& root = MakeObject(world, "PurchaseDialog", nullptr, {0, 0}, {5.4f, 9.6f});
  // Keeps the open question alive across a scene change; otherwise asking_ would stay set with no
  // dialog left to answer it.
  world.DontDestroyOnLoad(root);
  dialog_ = &root;
  Transform* at = &root.transform();
  MakeBlocker(world, "PurchaseBlocker", at, DIALOG_ORDER);
  MakeImage(world, "PurchasePanel", at, {0, 0}, {4.6f, 3.4f}, "ui/popup", Color::White(), DIALOG_ORDER + 1);
  MakeText(world, "PurchaseTitle", at, {0, 1.1f}, {4.2f, 0.5f}, "Confirm your purchase", 0.36f, DIALOG_ORDER + 2,
           Color::Hex(0x1d2a3a))
      .bold = true;
  MakeText(world, "PurchaseText", at, {0, 0.4f}, {4.2f, 0.5f}, std::string(listing.title) + " for " + listing.price,
           0.34f, DIALOG_ORDER + 2, Color::Hex(0x1d2a3a));
  struct Choice {
    const char* name;
    const char* label;
    float x;
    PurchaseOutcome outcome;
  };
  for (Choice choice : {Choice{"PurchaseBuyButton", "Buy", -1.45f, PurchaseOutcome::Buy},
                        Choice{"PurchaseCancelButton", "Cancel", 0, PurchaseOutcome::Cancel},
                        Choice{"PurchaseFailButton", "Fail", 1.45f, PurchaseOutcome::Fail}}) {
    Button& button = MakeButton(world, choice.name, at, {choice.x, -0.8f}, {1.3f, 0.6f}, choice.label, "ui/button",
                                DIALOG_ORDER + 2);
    // A copy for the lambda to capture by value, as choice ends with this turn of the loop.
    PurchaseOutcome outcome = choice.outcome;
    button.onClick.Add([this, outcome] { Answer(outcome); }, root.Watcher());
  }
}

void LocalPurchaseStore::CloseDialog() {
  asking_.clear();
  if (dialog_) app_.world().Destroy(*dialog_);
  dialog_ = nullptr;
}

}  // namespace coil
