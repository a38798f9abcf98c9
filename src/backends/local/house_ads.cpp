/*
 * Plays the part of an ad network with cards drawn in the game's own world. Load marks a unit
 * ready, Show uses that up and builds the one card, and Dispatch updates the card and runs the
 * queued callbacks. Results are handed to Later instead of being reported inside the call that
 * caused them, so Dispatch has to keep being called for loads to finish, the countdown to move and
 * rewards to arrive.
 */
#include "backends/local/house_ads.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "scenes/scene_widgets.h"

namespace coil {

namespace {
constexpr int CARD_ORDER = 8000;  // above every scene, below the store's dialog
}  // namespace

void HouseAds::InitializeSdk(std::function<void()> onInitialized) {
  Later([this, done = std::move(onInitialized)] {
    initialised_ = true;
    if (done) done();
  });
}

void HouseAds::ShowMediationDebugger() { app_.log().Log("HouseAds: house ads only, nothing to debug"); }

bool HouseAds::IsRewardedAdReady(std::string_view unit) const {
  auto it = readyRewarded_.find(unit);
  return it != readyRewarded_.end() && it->second;
}

bool HouseAds::IsInterstitialReady(std::string_view unit) const {
  auto it = readyInter_.find(unit);
  return it != readyInter_.end() && it->second;
}

void HouseAds::Load(std::string_view unitView, bool rewarded) {
  std::string unit(unitView);
  // In both arrays index 0 is for rewarded ads and 1 for interstitials.
  ++loadsAsked_[rewarded ? 0 : 1];
  Later([this, unit, rewarded] {
    platform::InterstitialCallbacks& calls = rewarded ? rewarded_ : inter_;
    int& failing = failLoads_[rewarded ? 0 : 1];
    // A positive count fails that many loads and then stops: 2 goes to 1, then 0, and the third
    // load may succeed. A negative count is never lowered, so every load fails.
    bool fails = failing != 0;
    if (failing > 0) --failing;
    // Initialisation is tested when the load completes, not when it is asked for. A load that
    // fails for this reason still uses up one of the counted failures.
    if (fails || !initialised_) {
      if (calls.onLoadFailed) calls.onLoadFailed(unit, {-1, "no house ad to show"});
      return;
    }
    (rewarded ? readyRewarded_ : readyInter_)[unit] = true;
    if (calls.onLoaded) calls.onLoaded(unit);
  });
}

void HouseAds::Show(std::string_view unitView, bool rewarded) {
  // The callbacks run after this call has returned, so they capture an owned copy rather than the
  // caller's view.
  std::string unit(unitView);
  bool ready = rewarded ? IsRewardedAdReady(unit) : IsInterstitialReady(unit);
  // A unit that is not ready is ignored without a callback. Past this point the load is spent,
  // even if another card blocks the display, so the unit must be loaded again.
  if (!ready) return;
  (rewarded ? readyRewarded_ : readyInter_)[unit] = false;
  platform::InterstitialCallbacks& calls = rewarded ? rewarded_ : inter_;
  if (card_) {
    Later([&calls, unit] {
      if (calls.onDisplayFailed) calls.onDisplayFailed(unit, {-2, "another ad is showing"});
    });
    return;
  }
  // An interstitial starts out as watched: it can be closed at once and never reaches the reward
  // step.
  shown_ = {unit, rewarded, app_.time().unscaledTime + (rewarded ? REWARDED_SECONDS : 0), !rewarded};
  BuildCard();
  Later([&calls, unit] {
    if (calls.onDisplayed) calls.onDisplayed(unit);
  });
}

// Closing a rewarded card early still reports onHidden, but no reward, since that is queued only
// by UpdateCard when the time is up.
void HouseAds::Close() {
  if (!card_) return;
  CloseCard();
  std::string unit = shown_.unit;
  platform::InterstitialCallbacks& calls = shown_.rewarded ? rewarded_ : inter_;
  Later([&calls, unit] {
    if (calls.onHidden) calls.onHidden(unit);
  });
}

void HouseAds::Dispatch() {
  // The card is updated before the queue is taken, so a reward that falls due now goes out in this
  // same pass.
  if (card_) UpdateCard();
  // Taken first: a callback may load or show again.
  auto due = std::move(queue_);
  queue_.clear();
  for (auto& call : due) call();
}

void HouseAds::BuildCard() {
  using namespace widgets;
  World& world = app_.world();
  GameObject& root = MakeObject(world, "HouseAd", nullptr, {0, 0}, {5.4f, 9.6f});
  // Keeps the card, and the pointers to it held here, alive across a scene change.
  world.DontDestroyOnLoad(root);
  card_ = &root;
  Transform* at = &root.transform();
  MakeImage(world, "HouseAdCard", at, {0, 0}, {5.4f, 9.6f}, "ui/house_ad", Color::White(), CARD_ORDER);
  MakeText(world, "HouseAdTitle", at, {0, 1.6f}, {5.0f, 0.8f}, "Coil Rush", 0.7f, CARD_ORDER + 1).bold = true;
  // Within the card's rim (4.6 wide) with a margin, on two lines when it must.
  MakeText(world, "HouseAdText", at, {0, 0.6f}, {3.9f, 0.9f},
           shown_.rewarded ? "Watch to the end for your reward" : "Thanks for playing!", 0.3f, CARD_ORDER + 1);
  countdown_ = &MakeText(world, "HouseAdCountdown", at, {0, -0.4f}, {2.0f, 0.8f}, "", 0.6f, CARD_ORDER + 1);
  Button& close = MakeButton(world, "HouseAdClose", at, {1.9f, 4.2f}, {1.2f, 0.6f}, "Skip", "ui/button",
                             CARD_ORDER + 1);
  // The label is taken from the button's first child; without one the pointer stays null and
  // UpdateCard leaves the label alone.
  closeLabel_ = close.gameObject().transform().childCount() > 0
                    ? close.gameObject().transform().GetChild(0)->gameObject().GetComponent<Text>()
                    : nullptr;
  close.onClick.Add([this] { Close(); }, root.Watcher());
  // Fills in the countdown and button label now, so the card does not show an empty countdown
  // until the next Dispatch.
  UpdateCard();
}

void HouseAds::UpdateCard() {
  double left = shown_.endsAt - app_.time().unscaledTime;
  if (!shown_.watched && left <= 0) {
    // Set before the callback is queued so that later updates of the same card cannot grant the
    // reward twice.
    shown_.watched = true;
    std::string unit = shown_.unit;
    Later([this, unit] {
      if (rewarded_.onReceivedReward) rewarded_.onReceivedReward(unit, {"coins", 1});
    });
  }
  // Rounding up shows 5 with 4.2 seconds left and 1 until the very end, so 0 never appears.
  if (countdown_) countdown_->text = shown_.watched ? "" : std::to_string(static_cast<int>(std::ceil(left)));
  if (closeLabel_) closeLabel_->text = shown_.watched ? "Close" : "Skip";
}

void HouseAds::CloseCard() {
  if (card_) app_.world().Destroy(*card_);
  // A null card_ is what lets the next Show through and makes a second Close do nothing; the text
  // pointers belong to the destroyed card and must go with it.
  card_ = nullptr;
  countdown_ = nullptr;
  closeLabel_ = nullptr;
}

void HouseAds::CreateBanner(std::string_view adUnitId, platform::BannerPosition) {
  std::string unit(adUnitId);
  // The strip is built once; later calls keep the existing object and only report the load again.
  if (!bannerObject_) {
    using namespace widgets;
    World& world = app_.world();
    GameObject& root = MakeObject(world, "HouseBanner", nullptr, {0, 4.55f}, {5.4f, 0.5f});
    world.DontDestroyOnLoad(root);
    Color back{bannerColor_.r, bannerColor_.g, bannerColor_.b, bannerColor_.a};
    Image& strip = AddImage(root, "", back);
    // One below the card, so an open ad covers the banner. The strip takes no raycasts, so touches
    // on it reach what lies beneath.
    strip.sortingOrder = CARD_ORDER - 1;
    strip.raycastTarget = false;
    MakeText(world, "HouseBannerText", &root.transform(), {0, 0}, {5.4f, 0.5f}, "Coil Rush: invite a friend!", 0.26f,
             CARD_ORDER - 1);
    bannerObject_ = &root;
  }
  Later([this, unit] {
    if (banner_.onLoaded) banner_.onLoaded(unit);
  });
}

void HouseAds::HideBanner(std::string_view) {
  if (bannerObject_) bannerObject_->SetActive(false);
}

}  // namespace coil
