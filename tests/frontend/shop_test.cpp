// The shop's trades for gems and the store's packs, with their counters and analytics.
#include <cstdio>

#include "frontend/iap_manager.h"
#include "support/menu_phone.h"

namespace coil::test {
namespace {

class Shop : public MenuPhone {
 protected:
  // Every test that taps a button of the shop opens it first. The tests that drive the store or
  // the IapManager directly never open it.
  void Open() { Tap("ShopButton"); }
  // Looks the manager up on each call, so no pointer is kept across a Boot or a scene load. The
  // result is dereferenced unchecked: call it only while the loaded scene holds an IapManager.
  IapManager& Iap() { return *app->world().FindObjectOfType<IapManager>(); }
  // The events of the shop, without the ad manager's loads.
  std::vector<std::string> ShopEvents() const {
    std::vector<std::string> events;
    for (const std::string& e : analytics->events) {
      // rfind with position 0 can match only at the start of the string, so this drops events that
      // begin with "ad:" and keeps those that merely contain it.
      if (e.rfind("ad:", 0) != 0) events.push_back(e);
    }
    return events;
  }
};

TEST_F(Shop, AShieldBoughtWithExactlyItsPriceOrOneGemLess) {
  struct Case {
    int gems;
    int wantGems;
    int wantShields;
    bool event;
  };
  // The two rows sit on either side of the price of 5: 5 - 5 leaves 0 gems and one shield, while 4
  // is too little and stays untouched.
  for (const Case& c : {Case{5, 0, 1, true}, Case{4, 4, 0, false}}) {
    // A new boot per row gives an empty wallet and event list. Without it the refused row would
    // still see the shield and the sink event of the first.
    Boot();
    Wallet().AddTotalGems(c.gems);
    Open();
    Tap("ShopBuy_shield");  // 5 gems
    EXPECT_EQ(Wallet().TotalGems(), c.wantGems) << c.gems;
    EXPECT_EQ(Wallet().TotalShields(), c.wantShields) << c.gems;
    if (c.event) {
      EXPECT_EQ(TextOf("ShopGemsText"), "Gems: 0") << "counters refreshed at once";
      EXPECT_EQ(TextOf("TotalGemText"), "0");
    }
    // Compared with c.event rather than just expected, so the refused purchase must also leave no
    // sink event behind.
    EXPECT_EQ(analytics->Has("resource:sink:gems:5:powerup_purchased:shield"), c.event);
  }
}

TEST_F(Shop, EveryPowerupButtonAddsItsOwnKind) {
  // One wallet pays for all five: the prices add up to 33, which leaves 67. Each total must be
  // exactly 1, so a button wired to another kind would show up as a 2 and a 0.
  Wallet().AddTotalGems(100);
  Open();
  for (const char* kind : {"shield", "magnet", "boost", "swap", "freeze"}) Tap(std::string("ShopBuy_") + kind);
  EXPECT_EQ(Wallet().TotalShields(), 1);
  EXPECT_EQ(Wallet().TotalMagnets(), 1);
  EXPECT_EQ(Wallet().TotalBoosts(), 1);
  EXPECT_EQ(Wallet().TotalSwappings(), 1);
  EXPECT_EQ(Wallet().TotalFreezes(), 1);
  EXPECT_EQ(Wallet().TotalGems(), 100 - 5 - 6 - 6 - 8 - 8);
}

// The coin and gem buttons sell the smallest packs: nothing comes without the store's yes.
TEST_F(Shop, TheCoinAndGemButtonsSellTheirPacksAndGiveNothingAway) {
  struct Case {
    const char* button;
    PurchaseOutcome answer;
    int coins;
    int gems;
  };
  // The Cancel rows prove that a tap alone credits nothing. The Buy rows then give 100 coins or 20
  // gems, and never both currencies.
  const Case cases[] = {
      {"ShopCoinsButton", PurchaseOutcome::Cancel, 0, 0},
      {"ShopGemsButton", PurchaseOutcome::Cancel, 0, 0},
      {"ShopCoinsButton", PurchaseOutcome::Buy, 100, 0},
      {"ShopGemsButton", PurchaseOutcome::Buy, 0, 20},
  };
  for (const Case& c : cases) {
    Boot();
    Open();
    // The answer has to be queued before the tap that starts the purchase. The frame run after the
    // tap lets the result reach the wallet and the counters.
    Store().Script({c.answer});
    Tap(c.button);
    runner->Step();
    EXPECT_EQ(Wallet().TotalCoins(), c.coins) << c.button;
    EXPECT_EQ(Wallet().TotalGems(), c.gems) << c.button;
    EXPECT_EQ(TextOf("ShopCoinsText"), "Coins: " + std::to_string(c.coins)) << c.button;
  }
}

// A counter follows the store whoever wrote it, not only the shop's own trades.
TEST_F(Shop, TheCountersFollowTheStore) {
  Open();
  // Written straight to the wallet with the shop already open, so no trade is there to refresh the
  // texts. The frame below gives the counters their chance to catch up.
  Wallet().AddTotalGems(58);
  Wallet().AddTotalCoins(120);
  runner->Step();
  EXPECT_EQ(TextOf("ShopGemsText"), "Gems: 58");
  EXPECT_EQ(TextOf("ShopCoinsText"), "Coins: 120");
  EXPECT_EQ(TextOf("TotalGemText"), "58");
  EXPECT_EQ(TextOf("TotalCoinText"), "120");
}

TEST_F(Shop, EachPackGrantsItsAmountAndReportsItsPrice) {
  struct Case {
    const char* button;
    int coins;
    int gems;
    const char* business;
    const char* resource;
  };
  // Prices are in cents and amounts in units: coins500 costs 75 cents and must add 500 coins, and
  // the other currency must stay at 0.
  const Case cases[] = {
      {"StorePack_coins2000", 2000, 0, "business:USD:99:coins_pack:coins2000:shop",
       "resource:source:coins:2000:coins_pack:coins2000"},
      {"StorePack_coins500", 500, 0, "business:USD:75:coins_pack:coins500:shop",
       "resource:source:coins:500:coins_pack:coins500"},
      {"StorePack_coins100", 100, 0, "business:USD:50:coins_pack:coins100:shop",
       "resource:source:coins:100:coins_pack:coins100"},
      {"StorePack_gems200", 0, 200, "business:USD:99:gems_pack:gems200:shop",
       "resource:source:gems:200:gems_pack:gems200"},
      {"StorePack_gems120", 0, 120, "business:USD:75:gems_pack:gems120:shop",
       "resource:source:gems:120:gems_pack:gems120"},
      {"StorePack_gems20", 0, 20, "business:USD:50:gems_pack:gems20:shop",
       "resource:source:gems:20:gems_pack:gems20"},
  };
  for (const Case& c : cases) {
    Boot();
    Open();
    Store().Script({PurchaseOutcome::Buy});
    Tap(c.button);
    runner->Step();
    EXPECT_EQ(Wallet().TotalCoins(), c.coins) << c.button;
    EXPECT_EQ(Wallet().TotalGems(), c.gems) << c.button;
    // The whole list is compared, so the business event must come before the resource event, and a
    // repeated or additional event fails the row.
    EXPECT_EQ(ShopEvents(), (std::vector<std::string>{c.business, c.resource})) << c.button;
  }
}

TEST_F(Shop, TheGems5PackAddsTwentyGemsAndReportsFiftyCents) {
  // Hands the manager a finished purchase directly, so no store answer or frame is needed. The
  // number in the constant is not the amount: gems5 is credited as 20 gems and reported as gems20.
  Iap().OnPurchaseComplete({IapManager::gems5});
  EXPECT_EQ(Wallet().TotalGems(), 20);
  EXPECT_TRUE(analytics->Has("business:USD:50:gems_pack:gems20:shop"));
}

TEST_F(Shop, AnUnknownProductChangesNothingAndSendsNothing) {
  // A completed purchase with an unknown id is dropped silently. The single event expected at the
  // end belongs to the BuyProduct call below.
  Iap().OnPurchaseComplete({"com.quillforge.tilerace.gems1000"});
  // The store is told to say yes, so the ProductUnavailable failure can only come from the id
  // itself.
  Store().Script({PurchaseOutcome::Buy});
  Iap().BuyProduct("com.example.other");
  runner->Step();
  EXPECT_EQ(Wallet().TotalGems(), 0);
  EXPECT_EQ(Wallet().TotalCoins(), 0);
  EXPECT_EQ(ShopEvents(), (std::vector<std::string>{"error:Purchase Failed Reason ProductUnavailable"}));
}

TEST_F(Shop, TheConfirmationDialogBuysCancelsOrFails) {
  struct Case {
    const char* answer;
    int gems;
    const char* event;
  };
  const Case cases[] = {
      {"PurchaseBuyButton", 20, "resource:source:gems:20:gems_pack:gems20"},
      {"PurchaseCancelButton", 0, "error:Purchase Failed Reason UserCancelled"},
      {"PurchaseFailButton", 0, "error:Purchase Failed Reason PaymentDeclined"},
  };
  for (const Case& c : cases) {
    Boot();
    Open();
    // No answer is scripted here, so the store asks through its dialog and the purchase stays open
    // until one of the three buttons is tapped.
    Tap("StorePack_gems20");
    ASSERT_TRUE(Shown("PurchaseDialog"));
    EXPECT_EQ(TextOf("PurchaseText"), "20 gems for $0.50");
    // The total after Buy is 20, not 120 or 140, so this tap neither replaced the open purchase
    // nor added a second one.
    Tap("StorePack_gems120");  // under the dialog: the blocker takes the finger
    Tap(c.answer);
    runner->Step();
    EXPECT_FALSE(Shown("PurchaseDialog"));
    EXPECT_EQ(Wallet().TotalGems(), c.gems) << c.answer;
    EXPECT_TRUE(analytics->Has(c.event)) << c.answer;
  }
}

TEST_F(Shop, APurchaseFinishedWhileTheMenuIsAwayIsGrantedWhenItComesBack) {
  app->world().LoadScene("MainScene");
  runner->Step(3);
  Store().Script({PurchaseOutcome::Buy});
  // Started on the store itself, because the manager belongs to the menu scene that was just left.
  // The 0 coins checked next show that the store never credits the wallet on its own.
  Store().InitiatePurchase(IapManager::coin500);  // paid while no shop listens
  runner->Step(3);
  EXPECT_EQ(Wallet().TotalCoins(), 0);
  app->world().LoadScene("MainMenu");
  runner->Step(3);
  EXPECT_EQ(Wallet().TotalCoins(), 500);
}

TEST_F(Shop, APurchasePaidJustBeforeACrashIsGrantedOnceAtTheNextStart) {
  const std::string profile = ::testing::TempDir() + "coilrush_shop_crash.db";
  // A profile left by an earlier run would bring its gems and settings along and spoil the totals
  // below.
  std::remove(profile.c_str());
  Boot(profile);
  app->world().LoadScene("MainScene");
  runner->Step(3);
  Store().Script({PurchaseOutcome::Buy});
  Store().InitiatePurchase(IapManager::gems30);  // paid; the app dies before the shop hears of it
  runner->Step();
  EXPECT_EQ(Wallet().TotalGems(), 0);
  // Booting on the same file stands for the restart after the crash. The product gems30 is worth
  // 120 gems, and the third boot must find nothing more to grant.
  Boot(profile);
  EXPECT_EQ(Wallet().TotalGems(), 120);
  Boot(profile);
  EXPECT_EQ(Wallet().TotalGems(), 120) << "granted once";
  // The pending entry is what could bring the purchase back at a later start, so it must be gone
  // once the gems are in the wallet.
  EXPECT_FALSE(app->settings().HasKey(LocalPurchaseStore::PENDING_KEY));
}

}  // namespace
}  // namespace coil::test
