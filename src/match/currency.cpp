/*
 * Reads and changes whole-number totals in the settings store. Additions share one path: read the
 * old value, add in 64 bits, hold the sum to the int range, store it, then request an upload if
 * this device takes part in cloud save. SetCurrency bypasses that path, so restoring a record does
 * not ask for it to be uploaded again.
 */
#include "match/currency.h"

#include <cstdint>
#include <limits>

#include "engine/app/app.h"
#include "match/cloud_save_hook.h"

namespace coil {

// The public reference binds to the shared state, so separate Currency views of one App see the
// same bet.
Currency::Currency(App& app) : currentCoinBet(app.Shared<CurrencyState>().currentCoinBet), app_(app) {}

int Currency::Read(const char* key) const { return app_.settings().GetInt(key, 0); }

int Currency::ReadCreating(const char* key) const {
  SettingsStore& store = app_.settings();
  if (!store.HasKey(key)) store.SetInt(key, 0);
  return store.GetInt(key, 0);
}

void Currency::Add(const char* key, int amount, bool createsKey) {
  int old = createsKey ? ReadCreating(key) : Read(key);
  // Wrapping round would turn a fortune into a debt: stop at the ends of the range instead.
  std::int64_t sum = std::int64_t{old} + amount;
  constexpr std::int64_t LOW = std::numeric_limits<int>::min();
  constexpr std::int64_t HIGH = std::numeric_limits<int>::max();
  if (sum < LOW || sum > HIGH) {
    app_.log().LogWarning(std::string("Currency: ") + key + " stopped at its limit");
    sum = sum < LOW ? LOW : HIGH;
  }
  app_.settings().SetInt(key, static_cast<int>(sum));
  // The request comes after SetInt so that an upload started by the signal finds the new value in
  // the store.
  if (app_.settings().GetInt(SAVED_LOCALLY, 0) == 1) app_.Shared<CloudSaveHook>().Request();
}

const char* Currency::StockKey(int powerupId) {
  switch (powerupId) {
    case 1: return TOTAL_SHIELDS;
    case 2: return TOTAL_MAGNETS;
    case 3: return TOTAL_BOOSTS;
    case 4: return TOTAL_SWAPPINGS;
    case 5: return TOTAL_FREEZES;
    default: return nullptr;
  }
}

int Currency::Stock(int powerupId) const {
  const char* key = StockKey(powerupId);
  return key ? Read(key) : 0;
}

void Currency::AddStock(int powerupId, int amount) {
  if (const char* key = StockKey(powerupId)) Add(key, amount, false);
}

void Currency::SetCurrency(const std::string& key, int value) {
  app_.settings().SetInt(key, value);
  app_.log().Log("SetCurrency " + key + " = " + std::to_string(app_.settings().GetInt(key, 0)));
}

}  // namespace coil
