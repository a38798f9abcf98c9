#pragma once

#include <string>

namespace coil {

class App;

// The phone's memory-only currency state, shared by the menu, the lobby and the results screen.
struct CurrencyState {
  int currentCoinBet = 0;  // coins each player stakes in the match being set up or played
};

// The player's wealth, kept in the settings store: coins, gems and the stock of the five
// storable power-ups. A cheap view over one phone: `Currency(app).AddTotalCoins(-500)`.
//
// Reading a total returns the stored value; absent coins and gems are stored as 0 when first
// read, absent stock reads as 0 and stays absent. Writing a total adds to what is stored (a
// negative amount spends) and, once this device takes part in cloud save ("SavedLocally" is 1),
// asks for an upload of the whole record. Nothing here checks affordability: callers do.
class Currency {
 public:
  static constexpr const char* TOTAL_COINS = "TotalCoins";
  static constexpr const char* TOTAL_GEMS = "TotalGems";
  static constexpr const char* TOTAL_SHIELDS = "TotalShields";
  static constexpr const char* TOTAL_BOOSTS = "TotalBoosts";  // the catapult
  static constexpr const char* TOTAL_MAGNETS = "TotalMagnets";
  static constexpr const char* TOTAL_FREEZES = "TotalFreezes";
  static constexpr const char* TOTAL_SWAPPINGS = "TotalSwappings";
  static constexpr const char* SAVED_LOCALLY = "SavedLocally";

  explicit Currency(App& app);

  int& currentCoinBet;  // read and written directly

  int TotalCoins() const { return ReadCreating(TOTAL_COINS); }
  int TotalGems() const { return ReadCreating(TOTAL_GEMS); }
  int TotalShields() const { return Read(TOTAL_SHIELDS); }
  int TotalBoosts() const { return Read(TOTAL_BOOSTS); }
  int TotalMagnets() const { return Read(TOTAL_MAGNETS); }
  int TotalFreezes() const { return Read(TOTAL_FREEZES); }
  int TotalSwappings() const { return Read(TOTAL_SWAPPINGS); }

  // The writes of the totals: each adds `amount`.
  void AddTotalCoins(int amount) { Add(TOTAL_COINS, amount, true); }
  void AddTotalGems(int amount) { Add(TOTAL_GEMS, amount, true); }
  void AddTotalShields(int amount) { Add(TOTAL_SHIELDS, amount, false); }
  void AddTotalBoosts(int amount) { Add(TOTAL_BOOSTS, amount, false); }
  void AddTotalMagnets(int amount) { Add(TOTAL_MAGNETS, amount, false); }
  void AddTotalFreezes(int amount) { Add(TOTAL_FREEZES, amount, false); }
  void AddTotalSwappings(int amount) { Add(TOTAL_SWAPPINGS, amount, false); }

  // Stock by power-up id (1 shield, 2 magnet, 3 catapult, 4 swap, 5 freeze); another id has
  // no stock: reads 0, and adding to it is ignored.
  static const char* StockKey(int powerupId);
  int Stock(int powerupId) const;
  void AddStock(int powerupId, int amount);

  // Replaces the stored value (the cloud download restores the record this way) and logs it;
  // asks for no upload.
  void SetCurrency(const std::string& key, int value);

 private:
  int Read(const char* key) const;
  int ReadCreating(const char* key) const;
  void Add(const char* key, int amount, bool createsKey);

  App& app_;
};

}  // namespace coil
