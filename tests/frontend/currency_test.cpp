/*
 * Reads and changes coins, gems and power-up stock through Currency and checks what ends up in the
 * app's settings and how many cloud saves were asked for. Currency is a thin view over the app:
 * balances live in the settings, while the current bet and the save hook belong to the app, so
 * several views of one app agree. The tests therefore set settings directly to prepare a case and
 * read them back to confirm it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "match/cloud_save_hook.h"
#include "match/currency.h"

namespace coil {
namespace {

class CurrencyTest : public ::testing::Test {
 protected:
  // Counts the save requests made so far, so tests compare the value before and after a write.
  int Uploads() { return app.Shared<CloudSaveHook>().requests; }
  App app;
  // Declared after app because it is built from it.
  Currency currency{app};
};

TEST_F(CurrencyTest, ReadingCoinsAndGemsOnAFreshInstallStoresZero) {
  EXPECT_EQ(currency.TotalCoins(), 0);
  EXPECT_EQ(currency.TotalGems(), 0);
  // Reading alone creates the two keys, so a getter for coins or gems also writes on first use.
  EXPECT_TRUE(app.settings().HasKey("TotalCoins"));
  EXPECT_TRUE(app.settings().HasKey("TotalGems"));
}

TEST_F(CurrencyTest, ReadingStockOnAFreshInstallLeavesTheKeysAbsent) {
  EXPECT_EQ(currency.TotalShields() + currency.TotalBoosts() + currency.TotalMagnets() + currency.TotalFreezes() +
                currency.TotalSwappings(),
            0);
  for (const char* key : {"TotalShields", "TotalBoosts", "TotalMagnets", "TotalFreezes", "TotalSwappings"}) {
    EXPECT_FALSE(app.settings().HasKey(key)) << key;
  }
}

TEST_F(CurrencyTest, WritesAddToWhatIsStored) {
  struct Case {
    int stored;
    std::vector<int> writes;
    int expected;
  };
  // Sums stop at the limits of int instead of wrapping: 5 below the maximum plus 10 gives the
  // maximum, and the minimum is held likewise. 500 - 600 is stored as -100.
  const std::vector<Case> cases = {
      {0, {100, 100}, 200},
      {500, {-600}, -100},  // no clamping at zero: callers check affordability
      {250, {-250}, 0},
      {std::numeric_limits<int>::max() - 5, {10}, std::numeric_limits<int>::max()},
      {std::numeric_limits<int>::min() + 5, {-10}, std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases) {
    app.settings().SetInt("TotalCoins", c.stored);
    app.settings().SetInt("TotalGems", c.stored);
    for (int v : c.writes) {
      currency.AddTotalCoins(v);
      currency.AddTotalGems(v);
    }
    EXPECT_EQ(currency.TotalCoins(), c.expected) << "stored " << c.stored;
    EXPECT_EQ(currency.TotalGems(), c.expected) << "stored " << c.stored;
  }
}

TEST_F(CurrencyTest, StockWritesAddUnderTheirKeysByPowerupId) {
  struct Case {
    int powerupId;
    const char* key;
  };
  // The ids do not follow the order of the getters: 2 is magnets and 3 is boosts. These pairs must
  // match how AddStock and Stock choose their key.
  for (Case c : {Case{1, "TotalShields"}, Case{2, "TotalMagnets"}, Case{3, "TotalBoosts"}, Case{4, "TotalSwappings"},
                 Case{5, "TotalFreezes"}}) {
    currency.AddStock(c.powerupId, 2);
    currency.AddStock(c.powerupId, -1);
    // The default of -99 tells a missing key from a stored value; 2 - 1 leaves 1.
    EXPECT_EQ(app.settings().GetInt(c.key, -99), 1) << c.key;
    EXPECT_EQ(currency.Stock(c.powerupId), 1) << c.key;
  }
  EXPECT_EQ(currency.TotalShields(), 1);
  EXPECT_EQ(currency.TotalBoosts(), 1);
  currency.AddStock(6, 5);  // the reroll has no stock
  // An id without stock is ignored on writing and reads as 0.
  EXPECT_EQ(currency.Stock(6), 0);
}

TEST_F(CurrencyTest, SetCurrencyReplacesLogsAndUploadsNothing) {
  // Uploads are switched on first, so an unchanged count below shows that SetCurrency itself asks
  // for none.
  app.settings().SetInt("SavedLocally", 1);
  currency.AddTotalGems(40);
  int uploads = Uploads();
  currency.SetCurrency("TotalGems", 7);
  EXPECT_EQ(currency.TotalGems(), 7);
  EXPECT_EQ(Uploads(), uploads);
  EXPECT_TRUE(app.log().Contains("SetCurrency TotalGems = 7"));
}

TEST_F(CurrencyTest, EveryWriteUploadsOnceOnlyWhileSavedLocallyIsOne) {
  struct Case {
    int savedLocally;  // -1: absent
    int uploadsPerWrite;
  };
  // Only a value of exactly 1 turns uploads on; 2 counts as off, just like 0 or an absent key.
  for (Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 0}, Case{1, 1}}) {
    if (c.savedLocally < 0) {
      app.settings().DeleteKey("SavedLocally");
    } else {
      app.settings().SetInt("SavedLocally", c.savedLocally);
    }
    int before = Uploads();
    int fired = 0;
    // The handler holds a reference to fired, which lives for one pass of the loop. It is removed
    // again below, as a handler left behind would write to a variable that no longer exists in the
    // next pass.
    auto id = app.Shared<CloudSaveHook>().onSaveRequested.Add([&] { ++fired; });
    currency.AddTotalCoins(10);
    currency.AddTotalShields(1);
    // Spending stock counts as a write like any other, which makes three writes in this pass.
    currency.AddStock(5, -1);
    app.Shared<CloudSaveHook>().onSaveRequested.Remove(id);
    EXPECT_EQ(Uploads() - before, 3 * c.uploadsPerWrite) << "SavedLocally " << c.savedLocally;
    EXPECT_EQ(fired, 3 * c.uploadsPerWrite) << "SavedLocally " << c.savedLocally;
  }
}

TEST_F(CurrencyTest, TheCurrentBetIsSharedByEveryViewOfOnePhoneOnly) {
  App otherPhone;
  // The bet is set through a temporary view and is still there once that view is gone, so it is
  // kept with the app and not in the Currency object.
  Currency(app).currentCoinBet = 500;
  EXPECT_EQ(currency.currentCoinBet, 500);
  EXPECT_EQ(Currency(otherPhone).currentCoinBet, 0);
}

}  // namespace
}  // namespace coil
