/*
 * Replaces the analytics SDK in tests and turns every event into one line of text that can be
 * compared. The typed methods build their line and pass it to a single private function, which
 * either throws or appends it, so the order of events is kept. RecordAnalytics puts the recorder
 * into the app's service hub and hands back a reference for the test to read. Two switches make
 * the start or the sending fail.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "platform/analytics.h"
#include "services/service_hub.h"

namespace coil::test {

// An analytics SDK that keeps each event as one text: "design:NAME",
// "resource:source|sink:CURRENCY:AMOUNT:TYPE:ID", "business:CUR:CENTS:TYPE:ID:CART",
// "ad:ACTION:TYPE:NETWORK:PLACEMENT" (enums as numbers), "error:MESSAGE".
class RecordingAnalytics : public platform::Analytics {
 public:
  // Must be set before the app calls Initialize to have an effect.
  bool throwOnInitialize = false;
  bool throwOnEvents = false;
  std::vector<std::string> events;
  int initializations = 0;

  void Initialize() override {
    // Counted before the throw, so failed attempts are included, while IsInitialized stays false
    // after them.
    ++initializations;
    if (throwOnInitialize) throw std::runtime_error("analytics SDK refused to start");
    initialized_ = true;
  }
  bool IsInitialized() const override { return initialized_; }
  void AddDesignEvent(std::string_view name) override { Add("design:" + std::string(name)); }
  void AddResourceEvent(platform::ResourceFlow flow, std::string_view currency, float amount, std::string_view type,
                        std::string_view id) override {
    Add(std::string("resource:") + (flow == platform::ResourceFlow::Source ? "source" : "sink") + ":" +
        std::string(currency) + ":" + std::to_string(static_cast<int>(amount)) + ":" + std::string(type) + ":" +
        std::string(id));
  }
  void AddBusinessEvent(std::string_view currency, int cents, std::string_view type, std::string_view id,
                        std::string_view cart) override {
    Add("business:" + std::string(currency) + ":" + std::to_string(cents) + ":" + std::string(type) + ":" +
        std::string(id) + ":" + std::string(cart));
  }
  void AddAdEvent(platform::AdAction action, platform::AdType type, std::string_view network,
                  std::string_view placement) override {
    Add("ad:" + std::to_string(static_cast<int>(action)) + ":" + std::to_string(static_cast<int>(type)) + ":" +
        std::string(network) + ":" + std::string(placement));
  }
  // The severity is not recorded, so tests can tell errors apart only by message.
  void AddErrorEvent(platform::ErrorSeverity, std::string_view message) override { Add("error:" + std::string(message)); }

  // Compares whole lines, so a prefix such as "design:session" does not match
  // "design:session:facebook".
  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  long Count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }

 private:
  void Add(std::string event) {
    // Throws before the append, so an event that failed to send leaves no trace in the list.
    // Events are kept whether or not Initialize has run.
    if (throwOnEvents) throw std::runtime_error("analytics SDK failed to send");
    events.push_back(std::move(event));
  }
  bool initialized_ = false;
};

// Installs a recording SDK on the phone and returns it (owned by the phone).
inline RecordingAnalytics& RecordAnalytics(App& app) {
  auto sdk = std::make_unique<RecordingAnalytics>();
  // Taken before the move; the object stays where it is on the heap, so the reference holds until
  // the hub's analytics is replaced or destroyed.
  RecordingAnalytics& made = *sdk;
  // Replaces whatever analytics the hub held, so call this after installing other services and
  // before StartApp if the start-up's events matter.
  app.Shared<ServiceHub>().analytics = std::move(sdk);
  return made;
}

}  // namespace coil::test
