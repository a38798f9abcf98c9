/*
 * Plays the login screen on a headless app with a local social network, from the tap on the login
 * button to the home menu. LoginPhone installs the clock, the analytics and the network, puts the
 * picture in the cache and only then starts the app. Tests tap objects by name, step frames so
 * that the network's delayed answers arrive, and read the visible objects and the stored settings.
 * The last test starts an app without a network to see the button's refusal.
 */
#include <gtest/gtest.h>

#include <memory>

#include "backends/clock/manual_internet_clock.h"
#include "backends/headless/headless_runner.h"
#include "backends/local/social_install.h"
#include "engine/app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "match/cloud_save_hook.h"
#include "match/game_manager.h"
#include "platform/facebook_service.h"
#include "scenes/scenes.h"
#include "services/service_hub.h"
#include "support/recording_analytics.h"

namespace coil {
namespace {

// 2026-12-23 08:00:00 UTC.
const std::chrono::system_clock::time_point T0{std::chrono::seconds(1798012800)};

// The login fields keep their defaults, which here means starting logged out and having a login
// granted; tests change them on their own copy.
local::SocialProfile Ada() {
  local::SocialProfile p;
  p.userId = "1001";
  p.firstName = "Ada";
  p.lastName = "Lovelace";
  return p;
}

// A phone whose local social network knows Ada; her picture is set by the test, so no file.
struct LoginPhone {
  explicit LoginPhone(local::SocialProfile profile = Ada()) {
    ServiceHub& hub = app.Shared<ServiceHub>();
    auto made = std::make_unique<ManualInternetClock>();
    // The hub takes ownership in the next line, so the plain pointer is fetched first. It stays
    // valid as long as the hub keeps this clock; the analytics pointer below works the same way.
    clock = made.get();
    hub.internetClock = std::move(made);
    auto recording = std::make_unique<test::RecordingAnalytics>();
    analytics = recording.get();
    hub.analytics = std::move(recording);
    sdk = &local::InstallLocalSocial(app, std::move(profile), platform::Secret("app|1|token"));
    // The picture comes from the cache: the network is asked for none.
    auto picture = std::make_shared<ProfilePicture>();
    picture->userId = "1001";
    picture->sprite = "social/1001";
    picture->pixels = std::make_shared<RuntimeSprite>(RuntimeSprite{1, 1, {255, 0, 0, 255}});
    // Filled before StartApp, because a player who is still logged in goes through the login
    // without a tap and needs the picture during the start.
    app.Shared<FacebookService>().profilePicturesCache["1001"] = picture;
    StartApp(app);
    runner.Step(3);  // the menu's first frame starts the SDK; it answers a whole frame later
  }

  // Passing true makes the search include inactive objects, so a hidden panel is found too.
  GameObject* Object(const char* name) { return app.world().FindObject(name, true); }
  bool Shown(const char* name) {
    GameObject* o = Object(name);
    // Being found is not enough: activeInHierarchy also demands that every parent is active.
    return o && o->activeInHierarchy();
  }
  // Expects the object to exist and carry a Text; a wrong name dereferences null.
  std::string TextOf(const char* name) { return Object(name)->GetComponent<Text>()->text; }
  // The frame after the tap lets the screen react before the test looks at it.
  void Tap(const char* name) {
    app.TapObject(name);
    runner.Step();
  }
  GameManager& gm() { return *app.Instance<GameManager>(); }

  App app;
  HeadlessRunner runner{app};
  ManualInternetClock* clock = nullptr;
  test::RecordingAnalytics* analytics = nullptr;
  local::SocialProvider* sdk = nullptr;
};

TEST(LoginScreen, ALoginShowsConnectingThenTheHomeMenuWithTheNameAndPicture) {
  LoginPhone phone;
  phone.clock->Set(T0);
  ASSERT_TRUE(phone.Shown("LoginPanel"));
  EXPECT_TRUE(phone.Object("FacebookLoginButton")->GetComponent<Button>()->interactable);
  // The start-up may already have asked for saves, so only the growth from here on counts.
  const int savesBefore = phone.app.Shared<CloudSaveHook>().requests;

  phone.Tap("FacebookLoginButton");
  EXPECT_TRUE(phone.Shown("FbLoginStatus"));
  EXPECT_EQ(phone.TextOf("FbLoginStatus"), "Connecting with Facebook...");
  EXPECT_FALSE(phone.Shown("FacebookLoginButton"));
  EXPECT_FALSE(phone.Shown("GuestButton"));

  // The network answers a request only after a whole further dispatch, and the name is asked for
  // after the login, so the chain needs several frames. The picture adds no wait, since it is
  // cached.
  phone.runner.Step(4);
  EXPECT_TRUE(phone.Shown("MenuHome"));
  EXPECT_FALSE(phone.Shown("LoginPanel"));
  EXPECT_EQ(phone.TextOf("PlayerNameText"), "Ada Lovelace");
  EXPECT_EQ(phone.Object("AvatarImage")->GetComponent<Image>()->sprite, "social/1001");
  EXPECT_EQ(phone.app.settings().GetString("facebook_id"), "1001");
  EXPECT_EQ(phone.app.settings().GetString("social_name"), "Ada Lovelace");
  // -1 is the fallback for a missing key, so any stored avatar id passes.
  EXPECT_NE(phone.app.settings().GetInt("avatar_id_v2", -1), -1) << "a guest profile behind the social one";
  EXPECT_GT(phone.app.Shared<CloudSaveHook>().requests, savesBefore);
  EXPECT_TRUE(phone.analytics->Has("design:session:facebook"));
  EXPECT_EQ(phone.gm().PlayerName(), "Ada Lovelace");
  EXPECT_TRUE(phone.Shown("WelcomeRewardPanel")) << "the day's reward, once the clock answered";
  // The settings popup is closed, so Shown would be false; activeSelf reads the button's own
  // switch regardless of its parents.
  EXPECT_TRUE(phone.Object("LogoutButton")->activeSelf()) << "in the settings popup";
}

TEST(LoginScreen, ACancelledLoginRestoresTheButtons) {
  local::SocialProfile cancelling = Ada();
  cancelling.login = local::SocialProfile::Login::Cancel;
  LoginPhone phone(cancelling);
  std::vector<std::string> events;
  FacebookService& fb = phone.app.Shared<FacebookService>();
  // Listens beside the screen's own handlers, to show that a cancelled login raises exactly these
  // two events.
  fb.OnAuthStatusUpdate.Add(&events, [&](AuthStatus s) { events.push_back(s == AuthStatus::AUTHENTICATING ? "authenticating" : "authenticated"); });
  fb.OnLoginFailed.Add(&events, [&] { events.push_back("failed"); });

  phone.Tap("FacebookLoginButton");
  phone.runner.Step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"authenticating", "failed"}));
  EXPECT_FALSE(phone.Shown("FbLoginStatus"));
  EXPECT_TRUE(phone.Shown("FacebookLoginButton"));
  EXPECT_TRUE(phone.Shown("GuestButton"));
  EXPECT_TRUE(phone.Shown("LoginPanel"));
  // The fallback "none" comes back only if no id was ever stored, which an empty default could not
  // tell from a stored empty text.
  EXPECT_EQ(phone.app.settings().GetString("facebook_id", "none"), "none");
}

TEST(LoginScreen, APlayerWhoLoggedInBeforeGoesHomeWithoutATap) {
  local::SocialProfile kept = Ada();
  kept.loggedIn = true;
  LoginPhone phone(kept);
  // LoginPhone has already run three frames: the automatic login is under way but not finished, so
  // the status line is up.
  EXPECT_TRUE(phone.Shown("FbLoginStatus"));
  EXPECT_EQ(phone.TextOf("FbLoginStatus"), "Connecting with Facebook...");
  phone.runner.Step(4);
  EXPECT_TRUE(phone.Shown("MenuHome"));
  EXPECT_EQ(phone.TextOf("PlayerNameText"), "Ada Lovelace");
}

TEST(LoginScreen, AnotherPlayersPictureLeavesTheLoginScreenAlone) {
  LoginPhone phone;
  auto picture = std::make_shared<ProfilePicture>();
  picture->userId = "2002";
  picture->sprite = "social/2002";
  phone.app.Shared<FacebookService>().profilePicturesCache["2002"] = picture;
  // The picture is cached, so the event is raised inside this call while the login panel is open.
  // The screen must compare the id with its own player before it moves on.
  phone.app.Shared<FacebookService>().GetProfilePicture("2002");
  phone.runner.Step();
  EXPECT_TRUE(phone.Shown("LoginPanel"));
  EXPECT_FALSE(phone.Shown("MenuHome"));
}

TEST(LoginScreen, ALogoutGoesBackToTheGuestProfile) {
  local::SocialProfile kept = Ada();
  kept.loggedIn = true;
  LoginPhone phone(kept);
  phone.runner.Step(5);
  ASSERT_EQ(phone.TextOf("PlayerNameText"), "Ada Lovelace");
  // The guest name is still available while the social name is shown, and it is what the logout
  // must bring back.
  const std::string guest = phone.gm().GuestName();
  // rfind with position 0 can match only at the start, so this checks the prefix.
  ASSERT_EQ(guest.rfind("Guest_", 0), 0u);

  phone.Tap("MenuSettingsButton");
  // The button sits in the settings popup, so the popup has to be opened first.
  phone.Tap("LogoutButton");
  EXPECT_FALSE(phone.app.Shared<FacebookService>().IsLoggedIn());
  EXPECT_EQ(phone.TextOf("PlayerNameText"), guest);
  EXPECT_NE(phone.Object("AvatarImage")->GetComponent<Image>()->sprite, "social/1001");
  EXPECT_TRUE(phone.Shown("SettingsLoginButton"));
  EXPECT_TRUE(phone.Object("FacebookLoginButton")->activeSelf());
}

}  // namespace
}  // namespace coil

namespace coil {
namespace {

// With no social network set up, the login button still answers a tap: with the reason.
TEST(LoginScreen, WithNoNetworkTheLoginButtonSaysWhyAndLeavesTheGuestButton) {
  // LoginPhone is not used, because it would install the local network.
  App app;
  HeadlessRunner runner{app};
  StartApp(app);
  runner.Step(3);
  app.TapObject("FacebookLoginButton");
  runner.Step();
  // Without the second argument only active objects are found. A result therefore means visible,
  // and the null expected for the login button below means hidden.
  GameObject* status = app.world().FindObject("FbLoginStatus");
  ASSERT_NE(status, nullptr) << "the status line says why";
  EXPECT_EQ(status->GetComponent<Text>()->text, "Facebook login is not set up here: play as guest");
  EXPECT_EQ(app.world().FindObject("FacebookLoginButton"), nullptr);
  EXPECT_NE(app.world().FindObject("GuestButton"), nullptr);
}

}  // namespace
}  // namespace coil
