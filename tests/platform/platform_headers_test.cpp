// Every outside-service interface can be implemented by a plain class: the backends and the
// tests' fakes depend on that, so a pure virtual added without thought breaks here first.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <type_traits>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/cloud_database.h"
#include "platform/game_services.h"
#include "platform/internet_clock.h"
#include "platform/purchase_store.h"
#include "platform/secret.h"
#include "platform/share_sheet.h"
#include "platform/social.h"

namespace coil::platform {
namespace {

// Gives each service interface a fake with the smallest bodies that compile, then has one test
// create them all and use them. Much of the check happens at compile time: a fake with a pure
// virtual left over cannot be instantiated. Where a fake does answer, it calls back before the
// call returns, so the test can assert on the next line without waiting. The little state kept,
// such as stored fields or an event count, lives in the fake itself.
template <class T, class = void>
struct Streamable : std::false_type {};
// Chosen only when writing a const T to a std::ostream compiles: void_t then yields void, which
// matches the default second argument. Otherwise substitution fails quietly and the false primary
// template stands.
template <class T>
struct Streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

struct FakeSocial : Social {
  void Init(std::function<void()> done) override { done(); }
  bool IsInitialized() const override { return true; }
  void ActivateApp() override {}
  void LogInWithReadPermissions(std::vector<std::string>, std::function<void()> done) override { done(); }
  bool IsLoggedIn() const override { return false; }
  std::optional<AccessToken> CurrentAccessToken() const override { return std::nullopt; }
  void LogOut() override {}
  // Path, method and token are ignored: each request gets the same single value, so a caller
  // reading another key with at() would throw.
  void GraphRequest(std::string, HttpMethod, std::optional<Secret>, std::function<void(const GraphResult&)> done) override {
    done(GraphResult{.values = {{"first_name", "Ada"}}});
  }
};

// One set of fields serves every document, as the reference is ignored. Set replaces the whole set
// and does not merge, and a read before the first Set still gives a snapshot marked true, with no
// fields.
struct FakeCloudDatabase : CloudDatabase {
  Fields stored;
  void GetSnapshot(const DocumentRef&, std::function<void(ReadResult)> done) override {
    done({TaskStatus::Done, "", {true, stored}});
  }
  void Set(const DocumentRef&, Fields fields, std::function<void(WriteResult)> done) override {
    stored = std::move(fields);
    done({TaskStatus::Done, ""});
  }
};

// Only InitializeSdk calls back. The registered ad callbacks are dropped and no ad is ever ready,
// whatever was loaded.
struct FakeAds : Ads {
  void SetSdkKey(Secret) override {}
  void SetHasUserConsent(bool) override {}
  void SetIsAgeRestrictedUser(bool) override {}
  void SetDoNotSell(bool) override {}
  void InitializeSdk(std::function<void()> done) override { done(); }
  void ShowMediationDebugger() override {}
  void SetRewardedCallbacks(RewardedCallbacks) override {}
  void SetInterstitialCallbacks(InterstitialCallbacks) override {}
  void SetBannerCallbacks(BannerCallbacks) override {}
  void LoadRewardedAd(std::string_view) override {}
  bool IsRewardedAdReady(std::string_view) const override { return false; }
  void ShowRewardedAd(std::string_view) override {}
  void LoadInterstitial(std::string_view) override {}
  bool IsInterstitialReady(std::string_view) const override { return false; }
  void ShowInterstitial(std::string_view) override {}
  void CreateBanner(std::string_view, BannerPosition) override {}
  void SetBannerBackgroundColor(std::string_view, AdColor) override {}
  void HideBanner(std::string_view) override {}
};

// Counts the Add calls of all kinds together; Initialize does not count.
struct FakeAnalytics : Analytics {
  int events = 0;
  void Initialize() override {}
  bool IsInitialized() const override { return true; }
  void AddDesignEvent(std::string_view) override { ++events; }
  void AddResourceEvent(ResourceFlow, std::string_view, float, std::string_view, std::string_view) override { ++events; }
  void AddBusinessEvent(std::string_view, int, std::string_view, std::string_view, std::string_view) override { ++events; }
  void AddAdEvent(AdAction, AdType, std::string_view, std::string_view) override { ++events; }
  void AddErrorEvent(ErrorSeverity, std::string_view) override { ++events; }
};

struct FakeGameServices : GameServices {
  void InitializeAsync(InitializationOptions, std::function<void(InitializationResult)> done) override { done({true, ""}); }
  ServicesState State() const override { return ServicesState::Initialized; }
};

// Keeps a plain pointer and does not own the listener. SetListener must come before
// InitiatePurchase, which calls through that pointer at once, and the listener must outlive the
// purchases.
struct FakePurchaseStore : PurchaseStore {
  PurchaseListener* listener = nullptr;
  void Initialize(std::vector<Product>) override {}
  void InitiatePurchase(std::string_view id) override { listener->OnPurchaseFailed({std::string(id)}, PurchaseFailureReason::UserCancelled); }
  void SetListener(PurchaseListener* l) override { listener = l; }
};

struct FakeShareSheet : ShareSheet {
  void Open(ShareRequest, std::function<void(ShareResult)> done) override { done(ShareResult::Unknown); }
};

// A clock that failed to load: Now gives the default time_point, the clock's epoch, so callers
// have to look at TimeLoaded or Error first.
struct FakeInternetClock : InternetClock {
  bool TimeLoaded() const override { return false; }
  bool Error() const override { return true; }
  std::chrono::system_clock::time_point Now() const override { return {}; }
};

TEST(PlatformHeaders, EveryInterfaceCanBeImplemented) {
  // Both checks stop the build, not the run. The second rules out only implicit conversion to a
  // string; an explicit way to read the secret would still pass.
  static_assert(!Streamable<Secret>::value, "a secret must not be printable");
  static_assert(!std::is_convertible_v<Secret, std::string>);

  std::unique_ptr<Social> social = std::make_unique<FakeSocial>();
  std::string firstName;
  social->GraphRequest("/me?fields=first_name,last_name", HttpMethod::Get, std::nullopt,
                       [&](const GraphResult& r) { firstName = r.values.at("first_name"); });
  EXPECT_EQ(firstName, "Ada");

  FakeCloudDatabase db;
  DocumentRef doc = db.Collection("Users").Document("device");
  // The type is spelled out because the read below asks std::get for exactly std::int64_t; a plain
  // int could not be relied on to be stored as that type.
  db.Set(doc, {{"TotalCoins", std::int64_t{5000}}}, [](WriteResult) {});
  std::int64_t coins = 0;
  db.GetSnapshot(doc, [&](ReadResult r) { coins = std::get<std::int64_t>(r.snapshot.fields.at("TotalCoins")); });
  EXPECT_EQ(coins, 5000);

  struct Listener : PurchaseListener {
    // A view, not a copy: the name has to stay alive after the callback returns, since it is
    // compared later.
    std::string_view reason;
    void OnPurchaseComplete(const Product&) override {}
    void OnPurchaseFailed(const Product&, PurchaseFailureReason r) override { reason = PurchaseFailureReasonName(r); }
  } listener;
  FakePurchaseStore store;
  store.SetListener(&listener);
  store.InitiatePurchase("com.quillforge.tilerace.gems5");
  EXPECT_EQ(listener.reason, "UserCancelled");

  FakeAds ads;
  FakeAnalytics analytics;
  FakeGameServices services;
  FakeShareSheet share;
  FakeInternetClock clock;
  // The event is added inside the callback, so the count of 1 below also proves that InitializeSdk
  // ran it.
  ads.InitializeSdk([&] { analytics.AddAdEvent(AdAction::Request, AdType::Interstitial, "house", "game_over"); });
  services.InitializeAsync({"production"}, [](InitializationResult) {});
  share.Open({"subject", "text"}, [](ShareResult) {});
  EXPECT_EQ(analytics.events, 1);
  EXPECT_TRUE(clock.Error() && !clock.TimeLoaded());
}

}  // namespace
}  // namespace coil::platform
